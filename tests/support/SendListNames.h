#pragma once

#include "send/EnvoiFrm.h"
#include "send/SendListModel.h"

#include <QStringList>

// The names of the send list's rows, in order, separated by blanks.
inline QString SendListNames(kestrane::EnvoiFrm& window) {
    QStringList names;
    const kestrane::SendQueue& queue = window.SendListRows()->Queue();
    for (int i = 0; i < queue.Count(); ++i)
        names.append(queue.At(i).name);
    return names.join(QLatin1Char(' '));
}
