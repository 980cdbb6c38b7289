// vorlan_simulate: writes a landmark data set, its tree and the truth of the changes in timing
// planted on it, for testing what an analysis recovers.
#include "core/errors.h"
#include "simulate_options.h"
#include "simulate_run.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        const vorlan::simulate::SimulateOptions options = vorlan::simulate::parseSimulateOptions(arguments);
        if (options.showUsage) {
            vorlan::simulate::printSimulateUsage(std::cout);
            return 0;
        }
        vorlan::simulate::runSimulation(options, std::cerr);
        return 0;
    } catch (const vorlan::RunError& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}
