// SPDX-License-Identifier: GPL-3.0-or-later
// Synthesises the program's sounds and writes them under a repository root,
// or with --check lists the committed ones that differ from what it would
// write (by more than another C library's sin and exp would make them).
//
//   soundgen [--check] ROOT
#include "tools/soundgen/soundsynth.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

struct Output
{
    const char *path; // relative to the repository root
    std::function<std::vector<int16_t>()> make;
};

// Per sample, what a libm of another build may change.
constexpr int tolerance = 2;

bool sameWithin(const QByteArray &a, const QByteArray &b)
{
    constexpr int header = 44;
    if (a.size() != b.size() || a.left(header) != b.left(header))
        return false;
    for (int i = header; i + 1 < a.size(); i += 2) {
        const int x = int16_t(quint8(a[i]) | quint8(a[i + 1]) << 8);
        const int y = int16_t(quint8(b[i]) | quint8(b[i + 1]) << 8);
        if (std::abs(x - y) > tolerance)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: soundgen [--check] ROOT\n";
        return 2;
    }
    const QDir root(args.first());
    const std::vector<Output> outputs = {
        { "resources/sounds/tick.wav", SoundSynth::tick },
        { "resources/sounds/fanfare.wav", SoundSynth::fanfare },
    };
    int differing = 0;
    for (const Output &output : outputs) {
        const QByteArray bytes = SoundSynth::wav(output.make());
        QFile file(root.filePath(QString::fromLatin1(output.path)));
        if (check) {
            if (!file.open(QIODevice::ReadOnly) || !sameWithin(file.readAll(), bytes)) {
                err << output.path << " differs from what soundgen makes\n";
                ++differing;
            }
            continue;
        }
        if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(bytes) != bytes.size()) {
            err << "soundgen: cannot write " << file.fileName() << "\n";
            return 1;
        }
    }
    return differing ? 1 : 0;
}
