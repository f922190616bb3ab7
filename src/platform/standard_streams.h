#pragma once

namespace corvane::platform
{
    // Opens /dev/null on each of standard input, output and error that the program was started
    // without, as some launchers and service managers leave them. Otherwise the first file the
    // program opens takes that number: the display connection, say, which the log would then be
    // written into. Called before anything else opens a file.
    void OpenClosedStandardStreams() noexcept;
}
