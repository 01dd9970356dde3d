#pragma once

#include "remote/CancelToken.h"

#include <QList>
#include <QString>

namespace kestrane {

// A public address that did not answer as a file just sent should: the first sign of a wrong
// public address or subdomain mapping.
struct AddressProblem {
    QString address;
    QString why; // French: "répond 404", "taille de 12 octets au lieu de 20"...
};

// A file sent and where the site should show it.
struct PublishedFile {
    QString address;
    qint64 size = -1;
};

// Asks each address with HEAD over HTTP or HTTPS (redirects followed, a few at most) and
// returns those that do not answer 200 with the file's size (when the server tells one). Stops
// at a cancel. Blocking: for a worker.
QList<AddressProblem> CheckPublishedFiles(const QList<PublishedFile>& files,
                                          const CancelToken& cancel);

// "2 adresses publiques ne répondent pas comme prévu :" and one line per problem.
QString AddressProblemsText(const QList<AddressProblem>& problems);

} // namespace kestrane
