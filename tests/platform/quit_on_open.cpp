// Preloaded into the program by the start-up quit tests: the first time the program opens a
// file whose path ends with $CORVANE_QUIT_ON_OPEN, it sends itself SIGTERM and then opens the
// file, so the quit request arrives while the step that reads that file is under way. With
// $CORVANE_HANG_ON_OPEN set, that open never returns instead, as a library call that takes
// longer than any quit may wait.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
    std::atomic<bool> raised{false};

    void QuitOnWantedFile(const char* path)
    {
        const char* wanted = std::getenv("CORVANE_QUIT_ON_OPEN");
        if (!wanted || !*wanted || !path || raised.load()) return;
        const std::size_t length = std::strlen(path);
        const std::size_t wanted_length = std::strlen(wanted);
        if (length < wanted_length || std::strcmp(path + length - wanted_length, wanted) != 0) return;
        if (raised.exchange(true)) return;
        ::raise(SIGTERM);
        if (std::getenv("CORVANE_HANG_ON_OPEN"))
            for (;;) ::pause();
    }

    template <typename F>
    F Next(const char* name)
    {
        return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
    }

    // The mode is passed only when the call may create the file.
    mode_t ModeOf(int flags, std::va_list& rest)
    {
        return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(rest, int)) : 0;
    }
}

// On a 64-bit system each call and its "64" form are the same function: one wrapper serves both.
extern "C"
{
    int open(const char* path, int flags, ...)
    {
        std::va_list rest;
        va_start(rest, flags);
        const mode_t mode = ModeOf(flags, rest);
        va_end(rest);
        QuitOnWantedFile(path);
        static const auto real = Next<int (*)(const char*, int, ...)>("open");
        return real(path, flags, mode);
    }
    int open64(const char* path, int flags, ...) __attribute__((alias("open")));

    int openat(int folder, const char* path, int flags, ...)
    {
        std::va_list rest;
        va_start(rest, flags);
        const mode_t mode = ModeOf(flags, rest);
        va_end(rest);
        QuitOnWantedFile(path);
        static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
        return real(folder, path, flags, mode);
    }
    int openat64(int folder, const char* path, int flags, ...) __attribute__((alias("openat")));

    // The checked form a library built with source fortification calls instead.
    int __open_2(const char* path, int flags)
    {
        QuitOnWantedFile(path);
        static const auto real = Next<int (*)(const char*, int)>("__open_2");
        return real(path, flags);
    }
    int __open64_2(const char* path, int flags) __attribute__((alias("__open_2")));

    FILE* fopen(const char* path, const char* mode)
    {
        QuitOnWantedFile(path);
        static const auto real = Next<FILE* (*)(const char*, const char*)>("fopen");
        return real(path, mode);
    }
    FILE* fopen64(const char* path, const char* mode) __attribute__((alias("fopen")));
}
