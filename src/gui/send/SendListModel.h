#pragma once

#include "send/FolderFiles.h"
#include "send/SendQueue.h"

#include <QAbstractTableModel>
#include <QIcon>

namespace kestrane {

// The send list as the list view shows it: name, size and folder of each file, with the
// picture of its state. Every change goes through here so that the view follows.
class SendListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SendListModel(QObject* parent = nullptr);

    const SendQueue& Queue() const { return m_queue; }

    bool Add(const QString& path);
    // Adds many paths in one change of the view; returns how many were new.
    int AddAll(const QStringList& paths);
    // Files with the folder below the destination each goes to.
    int AddAll(const QList<FolderFile>& files);
    void ReadSize(int row);
    void ReadAllSizes();
    void SetIcon(int row, SendIcon icon);
    void SetSent(int row, bool sent);
    void RemoveRows(const QList<int>& rows);
    void RemoveSent();
    void Clear();
    void Move(int from, int to);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    template <typename Change> void ChangeAll(Change change);

    SendQueue m_queue;
    QIcon m_icons[4];
};

} // namespace kestrane
