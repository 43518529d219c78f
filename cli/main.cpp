#include "cli/CliMain.h"
#include "cli/Interrupt.h"

#include <QCoreApplication>

#include <iostream>

#include <unistd.h>

int main(int argc, char** argv) {
    // The driver's poll timer and the clock-stretch wait need an event loop to serve.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kestrin-cli");
    kestrin::cli::CatchInterrupts();
    return kestrin::cli::RunCli(argc, argv, std::cin, std::cout, std::cerr,
                                isatty(STDERR_FILENO) == 1);
}
