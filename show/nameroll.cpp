// SPDX-License-Identifier: GPL-3.0-or-later
#include "show/nameroll.h"

#include "mainwindow/render/labelfont.h"
#include "show/namemask.h"
#include "show/rollschedule.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Shares of the wheel's size (the window's smaller side). Inside the disc
// (0.433 of it from the centre) at its corners, clear of the ring.
constexpr double bandWidthShare = 0.78;
constexpr double bandHeightShare = 0.17;
// The name's type, and the detail's beside it, as shares of the band's height.
constexpr double nameShare = 0.52;
constexpr double detailShare = 0.30;
constexpr int smallestPixels = 6;

// The badge's black and the rim's gold.
const QColor bandTop(58, 52, 46);
const QColor bandBottom(8, 6, 4);
const QColor gold(222, 170, 52);
const QColor nameColour(255, 219, 120);
const QColor detailColour(226, 204, 160);

int frameWidth(QSize band)
{
    return std::max(2, band.height() / 14);
}

QFont sized(int pixels, bool bold)
{
    QFont font = LabelFont::forTable(PrizeTable());
    font.setPixelSize(std::max(smallestPixels, pixels));
    font.setBold(bold);
    return font;
}

} // namespace

NameRoll::NameRoll(QWidget &window)
    : QWidget(&window)
    , m_window(window)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    m_window.installEventFilter(this);
    m_frames.setTimerType(Qt::PreciseTimer);
    m_frames.setInterval(frameInterval);
    connect(&m_frames, &QTimer::timeout, this, &NameRoll::onFrame);
}

QRect NameRoll::bandFor(QSize window)
{
    const double side = std::min(window.width(), window.height());
    const int w = std::max(1, int(std::lround(bandWidthShare * side)));
    const int h = std::max(1, int(std::lround(bandHeightShare * side)));
    return QRect((window.width() - w) / 2, (window.height() - h) / 2, w, h);
}

void NameRoll::start(const std::vector<Participant> &reel, bool masked)
{
    m_shown.clear();
    for (const Participant &person : reel)
        m_shown.push_back(NameMask::shown(person, masked));
    m_since.start();
    m_frames.start();
    follow();
    show();
    raise();
}

void NameRoll::stop()
{
    m_frames.stop();
    hide();
}

bool NameRoll::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Resize && isVisible())
        follow();
    return QWidget::eventFilter(watched, event);
}

// The band for the window's size as it is now, its background drawn anew.
void NameRoll::follow()
{
    setGeometry(bandFor(m_window.size()));
    const qreal ratio = m_window.devicePixelRatioF();
    m_background = QImage(QSize(qRound(width() * ratio), qRound(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(ratio);
    QPainter painter(&m_background);
    drawBackground(painter, size());
    update();
}

void NameRoll::onFrame()
{
    if (RollSchedule::finished(m_since.elapsed())) {
        stop();
        emit finished();
        return;
    }
    update();
}

void NameRoll::paintBand(QPainter &painter, QSize band, const std::vector<Participant> &shown, double position)
{
    drawBackground(painter, band);
    drawNames(painter, band, shown, position);
}

void NameRoll::drawBackground(QPainter &painter, QSize band)
{
    painter.save();
    const QRect whole(QPoint(), band);
    QLinearGradient fill(0, 0, 0, band.height());
    fill.setColorAt(0, bandTop);
    fill.setColorAt(1, bandBottom);
    painter.fillRect(whole, fill);
    const int border = frameWidth(band);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(gold, border));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(whole).adjusted(border / 2.0, border / 2.0, -border / 2.0, -border / 2.0));
    painter.setPen(QPen(gold, std::max(1, border / 3)));
    const double inset = 2.2 * border;
    painter.drawRect(QRectF(whole).adjusted(inset, inset, -inset, -inset));
    painter.restore();
}

// The two names the band shows at position: the one leaving upwards and
// the one coming in from below, each a band's height apart.
void NameRoll::drawNames(QPainter &painter, QSize band, const std::vector<Participant> &shown, double position)
{
    if (shown.empty())
        return;
    painter.save();
    const double inset = 2.2 * frameWidth(band) + 1;
    const QRectF inner = QRectF(QPointF(), QSizeF(band)).adjusted(inset, inset, -inset, -inset);
    painter.setClipRect(inner);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double at = std::clamp(position, 0.0, double(shown.size() - 1));
    const int first = int(std::floor(at));
    const double offset = (at - first) * band.height();
    for (int k = first; k <= first + 1 && k < int(shown.size()); ++k) {
        const QRectF line(inner.left(), (k - first) * band.height() - offset, inner.width(), band.height());
        drawPerson(painter, line, shown[size_t(k)]);
    }
    painter.restore();
}

// The name large and the detail smaller beside it, centred together; both
// go smaller where they would not fit, never cut.
void NameRoll::drawPerson(QPainter &painter, const QRectF &line, const Participant &person)
{
    const int h = int(line.height());
    QFont nameFont = sized(int(std::lround(nameShare * h)), true);
    QFont detailFont = sized(int(std::lround(detailShare * h)), false);
    const QString gap = QStringLiteral("  ");
    const auto widths = [&](double *name, double *detail) {
        *name = QFontMetricsF(nameFont).horizontalAdvance(person.name);
        *detail = person.detail.isEmpty() ? 0.0 : QFontMetricsF(detailFont).horizontalAdvance(gap + person.detail);
    };
    double nameWidth = 0;
    double detailWidth = 0;
    widths(&nameWidth, &detailWidth);
    const double room = line.width() * 0.96;
    if (nameWidth + detailWidth > room) {
        const double scale = room / (nameWidth + detailWidth);
        nameFont.setPixelSize(std::max(smallestPixels, int(nameFont.pixelSize() * scale)));
        detailFont.setPixelSize(std::max(smallestPixels, int(detailFont.pixelSize() * scale)));
        widths(&nameWidth, &detailWidth);
    }
    const double left = line.left() + (line.width() - nameWidth - detailWidth) / 2;
    painter.setFont(nameFont);
    painter.setPen(nameColour);
    painter.drawText(QRectF(left, line.top(), nameWidth + 1, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     person.name);
    if (detailWidth > 0) {
        painter.setFont(detailFont);
        painter.setPen(detailColour);
        painter.drawText(QRectF(left + nameWidth, line.top(), detailWidth + 1, line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, gap + person.detail);
    }
}

void NameRoll::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect r = event->rect();
    painter.drawImage(r, m_background,
                      QRectF(QPointF(r.topLeft()) * m_background.devicePixelRatio(),
                             QSizeF(r.size()) * m_background.devicePixelRatio()));
    drawNames(painter, size(), m_shown, RollSchedule::position(m_since.elapsed()));
}
