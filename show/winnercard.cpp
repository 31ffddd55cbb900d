// SPDX-License-Identifier: GPL-3.0-or-later
#include "show/winnercard.h"

#include "mainwindow/render/labelfont.h"
#include "show/namemask.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRandomGenerator>

#include <cmath>
#include <iterator>

namespace {

const QColor paper(255, 249, 232);
const QColor frame(214, 154, 20);
const QColor titleColour(200, 16, 46);
const QColor nameColour(43, 27, 0);
const QColor proofColour(80, 64, 40);
const QColor unwrittenColour(200, 16, 46);
const QColor detailColour(110, 88, 52);
const QColor fieldColour(255, 255, 255);
const QColor hintColour(150, 136, 112);
const QString nameHint = QStringLiteral("中奖人姓名（可不填）");

// Longer than any name a list holds; a paragraph pasted in goes no further.
constexpr int nameFieldLength = 100;

constexpr int flakeCount = 70;
const QRgb confettiColours[] = { qRgb(230, 57, 70), qRgb(255, 183, 3), qRgb(42, 157, 143),
                                 qRgb(69, 123, 157), qRgb(244, 114, 182), qRgb(131, 56, 236) };

} // namespace

const QString &WinnerCard::absentKeyText()
{
    static const QString text = QStringLiteral("B");
    return text;
}

std::optional<Participant> WinnerCard::Content::shownWinner() const
{
    if (!winner)
        return std::nullopt;
    return NameMask::shown(*winner, masked);
}

WinnerCard::WinnerCard(QWidget &window)
    : QWidget(&window)
    , m_window(window)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
    m_window.installEventFilter(this);
    m_celebration.setTimerType(Qt::PreciseTimer);
    m_celebration.setInterval(confettiInterval);
    connect(&m_celebration, &QTimer::timeout, this, &WinnerCard::onConfetti);
    connect(&m_pictures, &PictureCache::pictureReady, this, &WinnerCard::onPictureReady);
    m_absentAsking.setSingleShot(true);
    m_absentAsking.setInterval(absentConfirmMs);
    connect(&m_absentAsking, &QTimer::timeout, this, &WinnerCard::stopAskingAbsent);
    // The same flakes each time: a fixed seed, and nothing else to go on.
    QRandomGenerator random(39);
    for (int k = 0; k < flakeCount; ++k) {
        Flake f;
        f.x = random.bounded(1.0);
        f.delay = random.bounded(1.2);
        f.speed = 0.35 + random.bounded(0.35);
        f.sway = random.bounded(6.283);
        f.turn = 0.5 + random.bounded(1.5);
        f.colour = confettiColours[k % int(std::size(confettiColours))];
        m_flakes.push_back(f);
    }
}

// The name field and 未到场 are made the first time a card has them: a
// wheel without a list or a record never has either.
QLineEdit &WinnerCard::nameField()
{
    if (m_nameField)
        return *m_nameField;
    m_nameField = new QLineEdit(this);
    m_nameField->setObjectName(QStringLiteral("lineEdit_winner"));
    m_nameField->setAlignment(Qt::AlignCenter);
    m_nameField->setMaxLength(nameFieldLength);
    m_nameField->setFrame(false);
    // Typed into only once clicked: until then the keys are the clicker's.
    m_nameField->setFocusPolicy(Qt::ClickFocus);
    // Empty, the field shows the box and the hint the card drew under it;
    // with a name, its own white over the hint.
    const auto look = [this](const QString &text) {
        m_nameField->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: none; }")
                                       .arg(text.isEmpty() ? QStringLiteral("transparent") : fieldColour.name(),
                                            nameColour.name()));
    };
    look(QString());
    connect(m_nameField, &QLineEdit::textChanged, this, look);
    return *m_nameField;
}

QPushButton &WinnerCard::absentButton()
{
    if (m_absent)
        return *m_absent;
    m_absent = new QPushButton(this);
    m_absent->setObjectName(QStringLiteral("pushButton_absent"));
    // Never the focus: Space and Enter are the clicker's, not a press of it.
    m_absent->setFocusPolicy(Qt::NoFocus);
    m_absent->setCursor(Qt::PointingHandCursor);
    m_absent->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 2px solid %3; border-radius: 4px; padding: 2px 8px; }"
                                           "QPushButton:pressed { background: %3; }")
                                .arg(paper.name(), titleColour.name(), frame.name()));
    connect(m_absent, &QPushButton::clicked, this, &WinnerCard::absentClicked);
    return *m_absent;
}

void WinnerCard::askAbsent()
{
    m_absentAsking.start();
    placeControls();
}

void WinnerCard::stopAskingAbsent()
{
    m_absentAsking.stop();
    if (m_layout && isVisible())
        placeControls();
}

QFont WinnerCard::family()
{
    PrizeTable table;
    return LabelFont::forTable(table);
}

CardLayout WinnerCard::layoutFor(QSize window, const Content &content)
{
    const QString prize = content.winner ? QStringLiteral("获得 %1").arg(content.name) : content.name;
    return CardLayout(window, family(), prize, content.proof.pieces(), content.shownWinner());
}

int WinnerCard::pictureSide(const CardLayout &layout) const
{
    return qRound(layout.picture().width() * m_window.devicePixelRatioF());
}

void WinnerCard::prepare(const Content &content)
{
    const CardLayout layout = layoutFor(m_window.size(), content);
    if (!content.picture.isEmpty() && !layout.picture().isEmpty())
        m_pictures.picture(content.picture, pictureSide(layout));
}

QString WinnerCard::typedName() const
{
    return m_content.namable() && m_nameField ? m_nameField->text().simplified() : QString();
}

void WinnerCard::present(const Content &content)
{
    if (m_content.namable() && content.namable() && content.proof.number == m_content.proof.number
        && content.proof.check == m_content.proof.check) {
        // The same draw shown again: what was typed stays.
    } else if (m_nameField) {
        m_nameField->clear();
    }
    m_content = content;
    m_absentAsking.stop();
    m_since.start();
    m_lastConfetti = QRegion();
    m_celebration.start();
    follow();
    show();
    raise();
}

bool WinnerCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window && event->type() == QEvent::Resize && isVisible())
        follow();
    return QWidget::eventFilter(watched, event);
}

// The card for the window's size as it is now: laid out and drawn anew.
void WinnerCard::follow()
{
    m_layout.emplace(layoutFor(m_window.size(), m_content));
    setGeometry(m_layout->card());
    QImage picture;
    if (!m_content.picture.isEmpty() && !m_layout->picture().isEmpty()) {
        const PictureCache::Picture found = m_pictures.picture(m_content.picture, pictureSide(*m_layout));
        picture = found.image;
        m_pictures.endFrame();
    }
    const qreal ratio = m_window.devicePixelRatioF();
    m_drawn = QImage(QSize(qRound(width() * ratio), qRound(height() * ratio)), QImage::Format_ARGB32_Premultiplied);
    m_drawn.setDevicePixelRatio(ratio);
    QPainter painter(&m_drawn);
    painter.translate(-m_layout->card().topLeft());
    paintCard(painter, *m_layout, m_content, picture);
    placeControls();
    update();
}

// The name field in the winner's room, 未到场 in the card's top right
// corner inside its frame; both sized with the window.
void WinnerCard::placeControls()
{
    const QRect box = nameFieldRect(*m_layout);
    const bool field = m_content.namable() && !box.isEmpty();
    if (field) {
        QLineEdit &edit = nameField();
        QFont font = family();
        font.setPixelSize(std::max(8, box.height() / 2));
        edit.setFont(font);
        // Inside the box's border.
        const int border = std::max(1, box.height() / 16);
        edit.setGeometry(box.translated(-m_layout->card().topLeft()).adjusted(border + 1, border + 1, -border - 1, -border - 1));
    }
    if (m_nameField)
        m_nameField->setVisible(field);

    const bool absent = m_content.absentOffered();
    if (absent) {
        QPushButton &button = absentButton();
        button.setText(absentAsking() ? QStringLiteral("确认未到场？再按一次（%1）").arg(absentKeyText())
                                      : QStringLiteral("未到场（%1）").arg(absentKeyText()));
        QFont font = family();
        font.setPixelSize(std::max(11, int(std::lround(0.028 * m_window.height()))));
        button.setFont(font);
        const QFontMetrics metrics(font);
        const int w = metrics.horizontalAdvance(button.text()) + metrics.height() + 4;
        const int h = metrics.height() * 3 / 2 + 4;
        const int inset = 3 * std::max(2, height() / 90) + 2;
        button.setGeometry(width() - inset - w, inset, w, h);
    }
    if (m_absent)
        m_absent->setVisible(absent);
}

void WinnerCard::onPictureReady(const QString &path)
{
    if (isVisible() && path == m_content.picture)
        follow();
}

// The card's parts in their draw order: the paper in its frame, 恭喜, the
// picture, the name, the proof.
void WinnerCard::paintCard(QPainter &painter, const CardLayout &layout, const Content &content, const QImage &picture)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawPaper(painter, layout.card());
    painter.setFont(layout.titleFont());
    painter.setPen(titleColour);
    painter.drawText(layout.title(), Qt::AlignCenter, QStringLiteral("恭喜"));
    if (content.winner)
        drawWinner(painter, layout);
    if (content.namable())
        drawNameField(painter, layout);
    if (!picture.isNull() && !layout.picture().isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(layout.picture()), picture);
    }
    painter.setFont(layout.nameFont());
    painter.setPen(nameColour);
    drawLines(painter, layout.name(), layout.nameLines());
    painter.setFont(layout.proofFont());
    painter.setPen(content.proof.line == CardProof::Line::Unwritten ? unwrittenColour : proofColour);
    drawLines(painter, layout.proof(), layout.proofLines());
    painter.restore();
}

void WinnerCard::drawPaper(QPainter &painter, const QRect &card)
{
    painter.fillRect(card, frame);
    const int border = std::max(2, card.height() / 90);
    painter.fillRect(card.adjusted(border, border, -border, -border), paper);
    painter.setPen(QPen(frame, std::max(1, border / 2)));
    const int inset = 2 * border;
    painter.drawRect(QRectF(card.adjusted(inset, inset, -inset, -inset)));
}

// Each line centred in its share of place: the layout measured them to fit.
void WinnerCard::drawLines(QPainter &painter, const QRect &place, const QStringList &lines)
{
    const int count = std::max<int>(1, lines.size());
    for (int k = 0; k < lines.size(); ++k) {
        const QRect line(place.left(), place.top() + place.height() * k / count, place.width(), place.height() / count);
        painter.drawText(line, Qt::AlignCenter, lines.at(k));
    }
}

QRect WinnerCard::nameFieldRect(const CardLayout &layout)
{
    const QRect room = layout.winner();
    if (room.height() < 12)
        return QRect();
    const int h = room.height() * 4 / 5;
    const int w = std::min(room.width(), std::max(room.width() * 3 / 5, 6 * h));
    return QRect(room.left() + (room.width() - w) / 2, room.top() + (room.height() - h) / 2, w, h);
}

void WinnerCard::drawNameField(QPainter &painter, const CardLayout &layout)
{
    const QRect box = nameFieldRect(layout);
    if (box.isEmpty())
        return;
    const int border = std::max(1, box.height() / 16);
    painter.setPen(QPen(frame, border));
    painter.setBrush(fieldColour);
    painter.drawRoundedRect(QRectF(box).adjusted(border / 2.0, border / 2.0, -border / 2.0, -border / 2.0), border * 2, border * 2);
    QFont font = layout.proofFont();
    font.setPixelSize(std::max(8, box.height() / 2));
    painter.setFont(font);
    painter.setPen(hintColour);
    painter.drawText(box, Qt::AlignCenter, nameHint);
}

// The winner's lines, the detail smaller on the last of them or on lines
// of its own below, each line centred.
void WinnerCard::drawWinner(QPainter &painter, const CardLayout &layout)
{
    const QFontMetricsF names(layout.winnerFont());
    const QFontMetricsF details(layout.detailFont());
    const double nameLine = std::max(names.height(), names.lineSpacing()) + 1;
    const double detailLine = std::max(details.height(), details.lineSpacing()) + 1;
    const QRect place = layout.winner();
    double y = place.top();
    const QStringList &lines = layout.winnerLines();
    for (int k = 0; k < lines.size(); ++k, y += nameLine) {
        const bool withDetail = layout.detailBeside() && k + 1 == lines.size();
        const QString detail = withDetail ? CardLayout::detailGap() + layout.detailLines().value(0) : QString();
        const double nameWidth = names.horizontalAdvance(lines.at(k));
        const double detailWidth = withDetail ? details.horizontalAdvance(detail) : 0.0;
        const double left = place.left() + (place.width() - nameWidth - detailWidth) / 2;
        painter.setFont(layout.winnerFont());
        painter.setPen(nameColour);
        painter.drawText(QRectF(left, y, nameWidth + 1, nameLine), Qt::AlignLeft | Qt::AlignVCenter, lines.at(k));
        if (withDetail) {
            painter.setFont(layout.detailFont());
            painter.setPen(detailColour);
            painter.drawText(QRectF(left + nameWidth, y, detailWidth + 1, nameLine), Qt::AlignLeft | Qt::AlignVCenter, detail);
        }
    }
    if (layout.detailBeside())
        return;
    painter.setFont(layout.detailFont());
    painter.setPen(detailColour);
    for (const QString &line : layout.detailLines()) {
        painter.drawText(QRectF(place.left(), y, place.width(), detailLine), Qt::AlignCenter, line);
        y += detailLine;
    }
}

QRectF WinnerCard::flakeRect(const Flake &flake, double seconds) const
{
    const double t = seconds - flake.delay;
    const double h = height();
    const double size = std::max(4.0, h * 0.022);
    const double y = -size + t * flake.speed * h;
    const double x = flake.x * width() + std::sin(flake.sway + t * 3.0) * size * 1.5;
    return QRectF(x - size, y - size, 2 * size, 2 * size);
}

QRegion WinnerCard::confettiRegion() const
{
    const double seconds = m_since.elapsed() / 1000.0;
    QRegion region;
    for (const Flake &f : m_flakes)
        if (seconds >= f.delay)
            region += flakeRect(f, seconds).toAlignedRect().adjusted(-1, -1, 1, 1);
    return region & rect();
}

void WinnerCard::onConfetti()
{
    const QRegion now = m_since.elapsed() >= celebrationMs ? QRegion() : confettiRegion();
    update(now + m_lastConfetti);
    m_lastConfetti = now;
    if (now.isEmpty() && m_since.elapsed() >= celebrationMs)
        m_celebration.stop();
}

void WinnerCard::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    for (const QRect &r : event->region())
        painter.drawImage(r, m_drawn, QRectF(QPointF(r.topLeft()) * m_drawn.devicePixelRatio(),
                                              QSizeF(r.size()) * m_drawn.devicePixelRatio()));
    if (!m_celebration.isActive())
        return;
    const double seconds = m_since.elapsed() / 1000.0;
    if (seconds * 1000 >= celebrationMs)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Flake &f : m_flakes) {
        if (seconds < f.delay)
            continue;
        const QRectF r = flakeRect(f, seconds);
        if (!event->region().intersects(r.toAlignedRect()))
            continue;
        painter.save();
        painter.translate(r.center());
        painter.rotate(std::fmod((seconds - f.delay) * f.turn * 360.0, 360.0));
        // A paper flake turning in the air: its width follows the turn.
        const double w = r.width() / 2 * std::max(0.2, std::fabs(std::cos((seconds - f.delay) * f.turn * 3.0)));
        painter.setBrush(QColor::fromRgb(f.colour));
        painter.drawRect(QRectF(-w / 2, -r.height() / 4, w, r.height() / 2));
        painter.restore();
    }
}

void WinnerCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    hide();
    emit closedByClick();
}

void WinnerCard::hideEvent(QHideEvent *event)
{
    m_celebration.stop();
    m_absentAsking.stop();
    QWidget::hideEvent(event);
}
