#pragma once

#include <QAbstractButton>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QWidget>

// The keys that Alt opens or presses in a window, each with the captions that claim it: the
// menu bar's menus and the visible buttons, check boxes and option buttons.
inline QMap<QChar, QStringList> MnemonicsOf(QWidget* window) {
    QMap<QChar, QStringList> keys;
    const auto claim = [&](const QString& caption) {
        for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
            if (caption[i] != QLatin1Char('&'))
                continue;
            if (caption[i + 1] != QLatin1Char('&'))
                keys[caption[i + 1].toLower()].append(caption);
            ++i;
        }
    };
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->isVisibleTo(window))
            claim(button->text());
    }
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        for (QAction* menu : bar->actions())
            claim(menu->text());
    }
    return keys;
}

// The keys claimed twice, with their captions, for a test's message; empty when none is.
inline QString MnemonicClashes(QWidget* window) {
    QString clashes;
    const QMap<QChar, QStringList> keys = MnemonicsOf(window);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (it.value().size() > 1)
            clashes +=
                QStringLiteral("Alt+%1: %2; ").arg(it.key(), it.value().join(QStringLiteral(", ")));
    }
    return clashes;
}
