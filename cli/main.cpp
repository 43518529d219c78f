#include "cli/CliMain.h"

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
    // The driver's poll timer and the clock-stretch wait need an event loop to serve.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kestrin-cli");
    return kestrin::cli::RunCli(argc, argv, std::cin, std::cout, std::cerr);
}
