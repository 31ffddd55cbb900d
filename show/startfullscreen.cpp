// SPDX-License-Identifier: GPL-3.0-or-later
#include "show/startfullscreen.h"

#include "mainwindow/screenshow.h"
#include "prizes/prizefile.h"
#include "show/showchoice.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

StartFullScreen::StartFullScreen(QWidget &window, const PrizeFile &file)
    : QObject(&window)
    , m_window(window)
    , m_file(file)
    , m_entry(new QAction(QStringLiteral("启动时全屏"), &window))
{
    m_entry->setCheckable(true);
    m_entry->setChecked(ShowChoice::loadFrom(file).fullScreenAtStart);
    connect(m_entry, &QAction::toggled, this, &StartFullScreen::setOn);
    window.addAction(m_entry);
}

void StartFullScreen::follow(ScreenShow &show)
{
    m_show = &show;
    connect(&show, &ScreenShow::fullScreenChanged, this, &StartFullScreen::onFullScreenChanged);
}

QScreen *StartFullScreen::screenNamed(const QString &name)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        if (!name.isEmpty() && screen->name() == name)
            return screen;
    return QGuiApplication::primaryScreen();
}

void StartFullScreen::apply()
{
    const ShowChoice choice = ShowChoice::loadFrom(m_file);
    if (!choice.fullScreenAtStart || !m_show)
        return;
    if (QScreen *screen = screenNamed(choice.screen))
        m_show->enter(screen);
}

void StartFullScreen::setOn(bool on)
{
    const QScreen *screen = m_window.screen();
    save(on, on && screen ? screen->name() : QString());
}

void StartFullScreen::onFullScreenChanged(bool fullScreen)
{
    if (!fullScreen || !m_entry->isChecked())
        return;
    const QScreen *screen = m_window.screen();
    if (!screen)
        return;
    const ShowChoice choice = ShowChoice::loadFrom(m_file);
    if (choice.screen != screen->name())
        save(true, screen->name());
}

void StartFullScreen::save(bool on, const QString &screen)
{
    ShowChoice choice = ShowChoice::loadFrom(m_file);
    choice.fullScreenAtStart = on;
    choice.screen = screen;
    QString reason;
    if (choice.saveTo(m_file, &reason))
        return;
    const QString file = QDir::toNativeSeparators(QFileInfo(m_file.path()).absoluteFilePath());
    QMessageBox box(QMessageBox::Warning, QStringLiteral("启动时全屏"),
                    QStringLiteral("启动时全屏的设置这次有效，但没能保存，下次启动时恢复原样。\n\n文件：%1\n原因：%2").arg(file, reason),
                    QMessageBox::Ok, &m_window);
    box.exec();
}
