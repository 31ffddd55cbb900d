// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/stylesheets.h"

namespace {

// Builds Qt style sheet text from fixed rules and a radial gradient in which only the second
// colour varies. The two button functions hand their class selector to buttonRules(), which writes
// a normal, a hover and a pressed rule, while label() has a single rule. Nothing is stored, so
// each call builds its string again.
QString gradient(const char *secondStop)
{
    // White at the off-centre focal point blends into %1 by 0.744318 of the way; pad spread then
    // holds that colour outwards.
    return QStringLiteral("qradialgradient(spread:pad, cx:0.5, cy:0.5, radius:0.702, fx:0.449, fy:0.432, "
                          "stop:0 rgba(255, 255, 255, 255), stop:0.744318 %1)")
        .arg(QLatin1String(secondStop));
}

QString buttonRules(const QString &selector)
{
    // Takes one plain selector, since the states are appended to it: "QPushButton" also gives
    // "QPushButton:hover". The pressed rule must stay last: a button pressed under the mouse
    // matches both states, and among equally specific rules the later wins.
    return selector + QStringLiteral("{\n"
           "font: 16px \"Microsoft Yahei\";\n"
           "border-radius: 5px;\n"
           "color: blue;\n"
           "border: 1px solid rgb(11 , 137 , 234);\n"
           "background-color: ") + gradient("rgba(255, 28, 225, 255)") + QStringLiteral(";\n}\n")
        + selector + QStringLiteral(":hover{\n"
           "color: blue;\n"
           "border: 1px solid rgb(11 , 137 , 234);\n"
           "background-color: ") + gradient("rgba(255, 58, 225, 255)") + QStringLiteral(";\n}\n")
        + selector + QStringLiteral(":pressed{\n"
           "color: blue;\n"
           "border: 1px solid rgb(12 , 138 , 235);\n"
           "padding-left: 3px;\n"
           "padding-top: 3px;\n"
           "background-color: ") + gradient("rgba(155, 88, 225, 255)") + QStringLiteral(";\n}\n");
}

} // namespace

namespace StyleSheets {

QString button()
{
    return buttonRules(QStringLiteral("QPushButton"));
}

QString toolButton()
{
    return buttonRules(QStringLiteral("QToolButton"));
}

QString label()
{
    return QStringLiteral("QLabel{\n"
           "font: 16px \"Microsoft Yahei\";\n"
           "border-radius: 5px;\n"
           "color: blue;\n"
           "border: 1px solid rgb(11 , 137 , 234);\n"
           "background-color: ") + gradient("rgba(155, 128, 125, 255)") + QStringLiteral(";\n}\n");
}

} // namespace StyleSheets
