// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

// Windows has no limit on the size of the files a process writes, so a test
// cannot make a write fail this way there: tests that need it are skipped
// where available is false.
class FileSizeLimit
{
public:
    static constexpr bool available = false;
    explicit FileSizeLimit(qint64) {}
};

#else

#include <csignal>
#include <sys/resource.h>

// Makes every write beyond `bytes` fail with EFBIG until it goes out of
// scope, even for root, whom permission bits do not stop. SIGXFSZ is ignored
// meanwhile so that write() reports the error instead of killing the test.
class FileSizeLimit
{
public:
    static constexpr bool available = true;

    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int) = nullptr;
};

#endif
