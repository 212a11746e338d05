// A build with neither cairo nor GDI draws no charts, and says so.
#include "shell/chart/stats_chart.h"

bool chart_available() { return false; }

bool chart_encode(const std::vector<stats_row>&, const std::string&, std::vector<std::uint8_t>&, std::string& error) {
    error = "this build draws no charts (it was built without cairo)";
    return false;
}
