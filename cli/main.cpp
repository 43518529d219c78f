#include "cli/CliMain.h"
#include "cli/Interrupt.h"
#include "cli/StandardStreams.h"

#include <QCoreApplication>

#include <iostream>

#include <unistd.h>

int main(int argc, char** argv) {
    // First of all, before anything opens a file that could take a closed descriptor's place.
    kestrin::cli::ReserveClosedStandardDescriptors();
    // The driver's poll timer and the clock-stretch wait need an event loop to serve.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kestrin-cli");
    kestrin::cli::CatchInterrupts();
    kestrin::cli::DescriptorInput input(STDIN_FILENO);
    kestrin::cli::DescriptorOutput output(STDOUT_FILENO);
    std::istream in(&input);
    std::ostream out(&output);
    // A message on stderr comes after the output written before it, as on a terminal.
    std::cerr.tie(&out);
    const int code = kestrin::cli::RunCli(argc, argv, in, out, std::cerr,
                                          isatty(STDERR_FILENO) == 1, isatty(STDIN_FILENO) == 1);
    out.flush();
    const int status = kestrin::cli::WithOutputErrors(output, code, std::cerr);
    std::cerr.tie(nullptr); // `out` ends here, std::cerr later
    return status;
}
