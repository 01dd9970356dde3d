#pragma once

// Driving the site browser in tests as a person does: waiting for it, clicking folders and
// buttons, answering the name window, and reading what the views show.
#include "FileBytes.h"
#include "ModalHelpers.h"
#include "site/ListeDossier.h"
#include "site/SiteTreeModel.h"
#include "ui/NewDossierFrm.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <functional>

namespace kestrane::testing {

using namespace Qt::StringLiterals;

inline const QString kReady = u"Cliquez sur le dossier choisi et cliquez 'Ok'"_s;

inline void MakeFile(const QString& path, qint64 size) {
    QVERIFY(WriteFileBytes(path, QByteArray(size, 'x')));
}

inline QString Status(const QDialog& window) {
    return window.findChild<QLabel*>(u"StatPanel1"_s)->text();
}

// Waits until the browser has finished what it was doing.
inline bool WaitReady(const ListeDossier& browser) {
    return QTest::qWaitFor([&] { return !browser.IsWorking() && Status(browser) == kReady; },
                           20000);
}

inline QTreeView* Tree(QDialog& window) {
    return window.findChild<QTreeView*>(u"TV"_s);
}

inline QTreeView* Files(QDialog& window) {
    return window.findChild<QTreeView*>(u"ListFich"_s);
}

inline QStringList Column(QTreeView* view, int column) {
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts.append(view->model()->index(row, column).data().toString());
    return texts;
}

// The tree as shown: one line per folder in display order, indented by its depth.
inline QString Shape(QTreeView* view) {
    QString text;
    std::function<void(const QModelIndex&, int)> visit = [&](const QModelIndex& parent, int depth) {
        for (int row = 0; row < view->model()->rowCount(parent); ++row) {
            const QModelIndex index = view->model()->index(row, 0, parent);
            text += QString(depth * 2, u' ') + index.data().toString() + u'\n';
            visit(index, depth + 1);
        }
    };
    visit({}, 0);
    return text;
}

inline void ClickFolder(QDialog& window, const QString& key) {
    QTreeView* view = Tree(window);
    auto* model = static_cast<SiteTreeModel*>(view->model());
    const QModelIndex index = model->IndexOf(model->Tree().Find(key));
    QVERIFY2(index.isValid(), qPrintable(key));
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

inline void Press(QDialog& window, int button) {
    auto* target = window.findChild<QAbstractButton*>(u"Bouton%1"_s.arg(button));
    QVERIFY(target && target->isEnabled());
    QTest::mouseClick(target, Qt::LeftButton);
}

// Answers the next name window with `name`, typed.
inline void AnswerName(const QString& name) {
    WhenModal<NewDossierFrm>([name](NewDossierFrm* window) {
        auto* box = window->findChild<QLineEdit*>(u"NewTxt"_s);
        box->selectAll();
        QTest::keyClicks(box, name);
        window->findChild<QPushButton*>(u"Bouton0"_s)->click();
    });
}

} // namespace kestrane::testing
