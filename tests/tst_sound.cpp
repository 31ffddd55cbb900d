// SPDX-License-Identifier: GPL-3.0-or-later
// The wheel's sounds: the two built into the program, the clips read from
// WAV, the mixer that plays them, and 声音 kept in the prize file. What the
// real program plays, and when, is recorded end to end (tests/e2e).
#include "mainwindow/widget.h"
#include "prizes/form.h"
#include "prizes/prizefile.h"
#include "sound/soundchoice.h"
#include "sound/soundclip.h"
#include "sound/soundmixer.h"
#include "sound/wheelsounds.h"
#include "widgettestaccess.h"
#include "workingfolder.h"

#if defined(WHEEL_HAVE_SOUNDSYNTH)
#include "tools/soundgen/soundsynth.h"
#endif

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A WAV file as a writer of any kind might make one.
struct Wav
{
    quint16 format = 1;
    quint16 channels = 1;
    quint32 rate = SoundClip::rate;
    quint16 bits = 16;
    quint32 fmtSize = 16;
    QByteArray before;              // chunks before the data
    QByteArray data = QByteArray(8, '\x01');
    qint64 dataSizeSaid = -1;       // the data chunk's size as written; -1: its own
    bool fmtFirst = true;

    QByteArray bytes() const
    {
        const auto u32 = [](quint32 v) {
            char b[4];
            qToLittleEndian(v, b);
            return QByteArray(b, 4);
        };
        const auto u16 = [](quint16 v) {
            char b[2];
            qToLittleEndian(v, b);
            return QByteArray(b, 2);
        };
        QByteArray fmt = "fmt " + u32(fmtSize) + u16(format) + u16(channels) + u32(rate)
            + u32(rate * channels * bits / 8) + u16(quint16(channels * bits / 8)) + u16(bits);
        fmt += QByteArray(int(fmtSize) - 16, '\0');
        const QByteArray dataChunk =
            "data" + u32(quint32(dataSizeSaid < 0 ? data.size() : dataSizeSaid)) + data;
        const QByteArray body = fmtFirst ? fmt + before + dataChunk : before + dataChunk + fmt;
        return "RIFF" + u32(quint32(4 + body.size())) + "WAVE" + body;
    }
};

double dbfs(double value)
{
    return 20.0 * std::log10(std::max(value, 1e-9) / 32767.0);
}

int peak(const std::vector<int16_t> &s, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    int p = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i)
        p = std::max(p, std::abs(int(s[i])));
    return p;
}

// The RMS of the loudest 10 ms, in dB below full scale.
double loudest(const std::vector<int16_t> &s)
{
    const std::size_t window = SoundClip::rate / 100;
    double best = 0;
    for (std::size_t at = 0; at + window <= s.size(); at += window / 10) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i)
            sum += double(s[i]) * s[i];
        best = std::max(best, sum);
    }
    return dbfs(std::sqrt(best / window));
}

SoundClip clipOf(std::vector<int16_t> samples)
{
    Wav wav;
    wav.data.clear();
    for (const int16_t v : samples) {
        char b[2];
        qToLittleEndian(quint16(v), b);
        wav.data.append(b, 2);
    }
    return *SoundClip::fromWav(wav.bytes());
}

} // namespace

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void builtInSoundsAreLevelledAndEndInSilence_data();
    void builtInSoundsAreLevelledAndEndInSilence();
    void builtInSoundsAreTheSynthesisersOwn();
    void clipReadsOnlyWhatItCanPlay_data();
    void clipReadsOnlyWhatItCanPlay();
    void mixerSumsWhatPlaysAndHoldsIt();
    void mixerDropsWhatCameTooLate_data();
    void mixerDropsWhatCameTooLate();
    void lastTickWithTheFanfareStaysBelowFullScale();
    void choiceIsKeptInItsOwnSection_data();
    void choiceIsKeptInItsOwnSection();
    void choiceSwitchesAtOnceAndSaysWhatWasNotKept();
    void menuSwitchesTheSoundAndKeepsIt();

private:
    std::unique_ptr<WorkingFolder> m_folder;
};

void TestSound::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
}

void TestSound::cleanup()
{
    m_folder.reset();
}

void TestSound::builtInSoundsAreLevelledAndEndInSilence_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("shortestS");
    QTest::addColumn<double>("longestS");
    // A tick ends before the next one, 30 ms on at the fastest.
    QTest::newRow("tick") << ":/sounds/tick.wav" << 0.005 << 0.025;
    QTest::newRow("fanfare") << ":/sounds/fanfare.wav" << 1.0 << 3.0;
}

void TestSound::builtInSoundsAreLevelledAndEndInSilence()
{
    QFETCH(QString, path);
    QFETCH(double, shortestS);
    QFETCH(double, longestS);
    const std::optional<SoundClip> clip = SoundClip::fromResource(path);
    QVERIFY(clip);
    const std::vector<int16_t> &s = clip->samples();
    const double seconds = double(s.size()) / SoundClip::rate;
    QVERIFY2(seconds >= shortestS && seconds <= longestS, qPrintable(QString::number(seconds)));
    // No clipping: the peaks stay 3 dB below full scale.
    QVERIFY2(dbfs(peak(s)) < -3.0, qPrintable(QString::number(dbfs(peak(s)))));
    // Both as loud as each other, at -17 dBFS over their loudest 10 ms.
    QVERIFY2(std::abs(loudest(s) + 17.0) < 0.5, qPrintable(QString::number(loudest(s))));
    // They start and end at silence, so that no click is heard at either end.
    QVERIFY(std::abs(s.front()) < 50);
    QVERIFY2(dbfs(peak(s, s.size() - SoundClip::rate / 1000)) < -60, "the last millisecond is not silent");
}

void TestSound::builtInSoundsAreTheSynthesisersOwn()
{
#if defined(WHEEL_HAVE_SOUNDSYNTH)
    const std::pair<const char *, std::vector<int16_t>> sounds[] = {
        { ":/sounds/tick.wav", SoundSynth::tick() },
        { ":/sounds/fanfare.wav", SoundSynth::fanfare() },
    };
    for (const auto &[path, made] : sounds) {
        const std::optional<SoundClip> clip = SoundClip::fromResource(QLatin1String(path));
        QVERIFY(clip);
        QCOMPARE(clip->samples().size(), made.size());
        // Another C library's sin and exp move a sample by a unit or two.
        int most = 0;
        for (std::size_t i = 0; i < made.size(); ++i)
            most = std::max(most, std::abs(clip->samples()[i] - made[i]));
        QVERIFY2(most <= 2, qPrintable(QStringLiteral("%1 differs by %2; tools/soundgen.sh makes it").arg(path).arg(most)));
    }
#else
    QSKIP("built without the sound generator (WHEEL_BUILD_TOOLS=OFF)");
#endif
}

void TestSound::clipReadsOnlyWhatItCanPlay_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<int>("frames"); // -1: refused
    const Wav plain;
    QTest::newRow("mono 16-bit 48 kHz") << plain.bytes() << 4;
    Wav listFirst;
    listFirst.before = QByteArray("LIST") + QByteArray("\x05\0\0\0abcde\0", 10); // odd size, padded
    QTest::newRow("another chunk before the data, odd-sized") << listFirst.bytes() << 4;
    Wav longFmt;
    longFmt.fmtSize = 18;
    QTest::newRow("a format chunk of 18 bytes") << longFmt.bytes() << 4;
    Wav stereo;
    stereo.channels = 2;
    QTest::newRow("stereo") << stereo.bytes() << -1;
    Wav cd;
    cd.rate = 44100;
    QTest::newRow("44.1 kHz") << cd.bytes() << -1;
    Wav eight;
    eight.bits = 8;
    QTest::newRow("8-bit") << eight.bytes() << -1;
    Wav floating;
    floating.format = 3;
    floating.bits = 32;
    QTest::newRow("floating point") << floating.bytes() << -1;
    Wav cut;
    cut.dataSizeSaid = 4000;
    QTest::newRow("data cut short") << cut.bytes() << -1;
    Wav odd;
    odd.data = QByteArray(7, '\x01');
    QTest::newRow("half a sample") << odd.bytes() << -1;
    Wav dataFirst;
    dataFirst.fmtFirst = false;
    QTest::newRow("data before its format") << dataFirst.bytes() << -1;
    Wav huge;
    huge.dataSizeSaid = 0xFFFFFFF0;
    QTest::newRow("a size beyond the file") << huge.bytes() << -1;
    QTest::newRow("not RIFF") << QByteArray("RIFX").append(plain.bytes().mid(4)) << -1;
    QTest::newRow("empty") << QByteArray() << -1;
    QTest::newRow("the header alone") << plain.bytes().left(12) << -1;
}

void TestSound::clipReadsOnlyWhatItCanPlay()
{
    QFETCH(QByteArray, wav);
    QFETCH(int, frames);
    const std::optional<SoundClip> clip = SoundClip::fromWav(wav);
    QCOMPARE(clip ? clip->frames() : -1, frames);
    if (clip)
        QCOMPARE(clip->samples().front(), int16_t(0x0101));
}

void TestSound::mixerSumsWhatPlaysAndHoldsIt()
{
    const SoundClip loud = clipOf(std::vector<int16_t>(10, 20000));
    const SoundClip soft = clipOf(std::vector<int16_t>(4, -1000));
    const SoundClip low = clipOf(std::vector<int16_t>(6, -20000));
    const auto wait = std::chrono::milliseconds(25);
    const SoundMixer::Clock::time_point t0 {};
    SoundMixer mixer;
    std::vector<int16_t> out(8, 7);
    QVERIFY(!mixer.mix(out.data(), 8, t0));
    QCOMPARE(out, std::vector<int16_t>(8, 0)); // silence, not what was there

    mixer.start(loud, wait, t0);
    mixer.start(soft, wait, t0);
    QVERIFY(mixer.mix(out.data(), 6, t0));
    QCOMPARE(std::vector<int16_t>(out.begin(), out.begin() + 6),
             (std::vector<int16_t> { 19000, 19000, 19000, 19000, 20000, 20000 }));
    // A clip started now is in the next samples mixed, added to the rest
    // and held to the ceiling, well short of full scale.
    mixer.start(loud, wait, t0);
    QVERIFY(mixer.mix(out.data(), 8, t0));
    const int16_t top = SoundMixer::ceiling;
    QCOMPARE(out, (std::vector<int16_t> { top, top, top, top, 20000, 20000, 20000, 20000 }));
    QVERIFY(dbfs(SoundMixer::ceiling) < -0.5);
    mixer.start(low, wait, t0);
    mixer.start(low, wait, t0);
    QVERIFY(mixer.mix(out.data(), 8, t0));
    QCOMPARE(out, (std::vector<int16_t> { -20000, -20000, -top, -top, -top, -top, 0, 0 }));
    QVERIFY(!mixer.mix(out.data(), 8, t0)); // all played out

    // More at once than it keeps: the oldest gives way.
    const SoundClip one = clipOf(std::vector<int16_t>(2, 1));
    mixer.start(loud, wait, t0);
    for (std::size_t k = 0; k < SoundMixer::maxPlaying; ++k)
        mixer.start(one, wait, t0);
    QVERIFY(mixer.mix(out.data(), 2, t0));
    QCOMPARE(out[0], int16_t(SoundMixer::maxPlaying));
    mixer.start(loud, wait, t0);
    mixer.stopAll();
    QVERIFY(!mixer.mix(out.data(), 8, t0));
}

// The output asks late, or only once its stream has opened: what waited
// longer than it may is dropped, never played late or heaped on the rest.
void TestSound::mixerDropsWhatCameTooLate_data()
{
    QTest::addColumn<int>("askedAfterMs"); // the first mix after the last start
    QTest::addColumn<std::vector<int16_t>>("heard");
    // Eight ticks 30 ms apart, each of which may wait 25 ms.
    const std::vector<int16_t> lastOnly { 100, 100, 0, 0 };
    QTest::newRow("at once") << 0 << lastOnly;
    QTest::newRow("at the last moment") << 25 << lastOnly;
    QTest::newRow("a moment too late") << 26 << std::vector<int16_t>(4, 0);
    QTest::newRow("a second late") << 1000 << std::vector<int16_t>(4, 0);
}

void TestSound::mixerDropsWhatCameTooLate()
{
    QFETCH(int, askedAfterMs);
    QFETCH(std::vector<int16_t>, heard);
    using std::chrono::milliseconds;
    const SoundClip tick = clipOf(std::vector<int16_t>(2, 100));
    const SoundMixer::Clock::time_point t0 {};
    SoundMixer mixer;
    for (int k = 0; k < 8; ++k)
        mixer.start(tick, milliseconds(25), t0 + milliseconds(30 * k));
    std::vector<int16_t> out(4, 7);
    const auto asked = t0 + milliseconds(30 * 7 + askedAfterMs);
    QCOMPARE(mixer.mix(out.data(), 4, asked), heard.front() != 0);
    QCOMPARE(out, heard);

    // A clip begun in time plays to its end, however late the output asks
    // for the rest of it.
    const SoundClip longer = clipOf({ 1, 2, 3, 4 });
    mixer.start(longer, milliseconds(25), asked);
    QVERIFY(mixer.mix(out.data(), 2, asked));
    QVERIFY(mixer.mix(out.data(), 4, asked + milliseconds(1000)));
    QCOMPARE(out, (std::vector<int16_t> { 3, 4, 0, 0 }));
}

// The last step's tick and the fanfare start together, the one summed with
// the other by design: together they stay as far below full scale as each.
void TestSound::lastTickWithTheFanfareStaysBelowFullScale()
{
    const std::optional<SoundClip> tick = SoundClip::fromResource(QStringLiteral(":/sounds/tick.wav"));
    const std::optional<SoundClip> fanfare = SoundClip::fromResource(QStringLiteral(":/sounds/fanfare.wav"));
    QVERIFY(tick && fanfare);
    SoundMixer mixer;
    mixer.start(*tick, std::chrono::milliseconds(25));
    mixer.start(*fanfare, std::chrono::milliseconds(250));
    std::vector<int16_t> out(std::size_t(fanfare->frames()));
    QVERIFY(mixer.mix(out.data(), fanfare->frames()));
    QVERIFY2(dbfs(peak(out)) < -3.0, qPrintable(QString::number(dbfs(peak(out)))));
}

void TestSound::choiceIsKeptInItsOwnSection_data()
{
    QTest::addColumn<QByteArray>("section"); // the file's [sound] as found
    QTest::addColumn<bool>("on");
    QTest::newRow("none") << QByteArray() << true;
    QTest::newRow("on=false") << QByteArray("[sound]\non=false\n") << false;
    QTest::newRow("on = false, spaced") << QByteArray("[sound]\non = false \n") << false;
    QTest::newRow("on=true") << QByteArray("[sound]\non=true\n") << true;
    QTest::newRow("on=0: not false") << QByteArray("[sound]\non=0\n") << true;
    QTest::newRow("on=no: not false") << QByteArray("[sound]\non=no\n") << true;
    QTest::newRow("empty") << QByteArray("[sound]\non=\n") << true;
    QTest::newRow("in another section") << QByteArray("[draw]\non=false\n") << true;
}

void TestSound::choiceIsKeptInItsOwnSection()
{
    QFETCH(QByteArray, section);
    QFETCH(bool, on);
    const QString path = m_folder->filePath(QStringLiteral("peizhi.ini"));
    const PrizeFile file(path);
    QFile ini(path);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[text]\nval_t0=A\nfontSize=20\n" + section);
    ini.close();
    QCOMPARE(SoundChoice::loadFrom(file), on);

    QVERIFY(SoundChoice::saveTo(file, false));
    QCOMPARE(SoundChoice::loadFrom(file), false);
    QCOMPARE(QSettings(path, QSettings::IniFormat).value("sound/on").toString(), QStringLiteral("false"));
    QVERIFY(SoundChoice::saveTo(file, true));
    QCOMPARE(SoundChoice::loadFrom(file), true);
    QVERIFY(!QSettings(path, QSettings::IniFormat).contains("sound/on"));
    // The prizes are as they were.
    const PrizeTable table = file.load();
    QCOMPARE(table.prizes[0].name, QStringLiteral("A"));
    QCOMPARE(table.fontSize, 20);
}

// The choice holds at once, kept or not; where the file cannot be written
// (its folder is a file) the words name the file as the operator finds it.
void TestSound::choiceSwitchesAtOnceAndSaysWhatWasNotKept()
{
    WheelSounds sounds;
    const PrizeFile file(m_folder->filePath(QStringLiteral("peizhi.ini")));
    QCOMPARE(SoundChoice::choose(sounds, file, false), QString());
    QVERIFY(!sounds.isOn());
    QCOMPARE(SoundChoice::loadFrom(file), false);

    QFile plain(m_folder->filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const PrizeFile unwritable(m_folder->filePath(QStringLiteral("plain/peizhi.ini")));
    const QString words = SoundChoice::choose(sounds, unwritable, false);
    QVERIFY(!sounds.isOn());
    QVERIFY2(words.contains(QStringLiteral("没能保存")), qPrintable(words));
    QVERIFY2(words.contains(QDir::toNativeSeparators(QFileInfo(unwritable.path()).absoluteFilePath())), qPrintable(words));
    // On is what a missing file means: nothing to write, nothing to say.
    QCOMPARE(SoundChoice::choose(sounds, unwritable, true), QString());
    QVERIFY(sounds.isOn());
}

// 声音 in the wheel's menu, on by default; switched off, it is kept for the
// next start. With nothing switched, no file appears.
void TestSound::menuSwitchesTheSoundAndKeepsIt()
{
    const QString ini = m_folder->filePath(QStringLiteral("peizhi.ini"));
    auto findSound = [](Widget &w) -> QAction * {
        for (QAction *action : w.actions())
            if (action->text() == QStringLiteral("声音"))
                return action;
        return nullptr;
    };
    {
        Widget w;
        QAction *sound = findSound(w);
        QVERIFY(sound);
        QVERIFY(sound->isCheckable());
        QVERIFY(sound->isChecked());
        QVERIFY(WidgetTestAccess::sounds(w).isOn());
        QVERIFY(!QFile::exists(ini));
        sound->trigger();
        QVERIFY(!WidgetTestAccess::sounds(w).isOn());
        QVERIFY(QFile::exists(ini));
    }
    {
        Widget w;
        QAction *sound = findSound(w);
        QVERIFY(!sound->isChecked());
        QVERIFY(!WidgetTestAccess::sounds(w).isOn());
        // The prizes of the file are the defaults still.
        QCOMPARE(WidgetTestAccess::settings(w)->prizeTable().prizes[3].name, PrizeTable::defaultName());
        sound->trigger();
        QVERIFY(WidgetTestAccess::sounds(w).isOn());
    }
    Widget w;
    QVERIFY(findSound(w)->isChecked());
}

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
