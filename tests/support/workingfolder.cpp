// SPDX-License-Identifier: GPL-3.0-or-later
#include "workingfolder.h"

#include <QDir>

// Remembers the current folder before entering the temporary one, so the destructor can leave it
// before m_dir is destroyed.
WorkingFolder::WorkingFolder()
    : m_previous(QDir::currentPath())
{
    if (m_dir.isValid())
        m_entered = QDir::setCurrent(m_dir.path());
}

WorkingFolder::~WorkingFolder()
{
    QDir::setCurrent(m_previous);
}

bool WorkingFolder::isValid() const
{
    return m_dir.isValid() && m_entered;
}
