#pragma once

#include <QStringList>

class QMimeData;

namespace kestrane {

// The local paths carried by dragged data: the file list when there is one, otherwise the text
// taken as one path (a "file://" address is turned into its local path). Native separators.
QStringList PathsFromDrop(const QMimeData* data);
// Whether the data offers something the send list can take.
bool OffersPaths(const QMimeData* data);

} // namespace kestrane
