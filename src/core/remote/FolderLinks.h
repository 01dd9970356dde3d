#pragma once

#include "remote/RemoteEntry.h"

#include <QString>

namespace kestrane {

class RemoteSession;

// A server that lists with LIST shows a link to a folder as a link ("l", "name -> target"),
// which told nothing of what it leads to: such links are followed as folders when the session
// can enter them, except a link that leads to its own folder or to one above it (it would lead
// the reader round for ever). Links to files, and links that cannot be entered, stay as they
// are.
void ResolveFolderLinks(RemoteSession& session, const QString& folder, RemoteEntries& entries);

// Where a link's target leads, as a server path: relative targets from the folder holding the
// link, "." and ".." resolved. Empty when it cannot be told.
QString LinkDestination(const QString& folder, const QString& target);

} // namespace kestrane
