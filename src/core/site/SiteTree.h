#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kestrane {

// One folder of the site tree. Its key is the folder's server path behind a prefix ("/Site"
// for an ordinary account), unique in the tree; its text is the name shown (the whole key for
// a top node), a part of the key rather than a string of its own: a site of a million folders
// is held in a few times the size of its cache file.
struct FolderNode {
    QString key;
    int image = 2; // 1 the top folder, 2 any other folder
    bool bold = false;
    int parent = -1;     // index of the parent node, -1 for a top node
    QList<int> children; // in the order shown
    int row = 0;         // position among its parent's children (or among the top nodes)
    int nameStart = 0;   // where the text starts in the key

    QStringView Text() const { return QStringView(key).mid(nameStart); }
};

// The folder tree of a site, as the browser, the folder chooser and the statistics show it.
// Nodes keep the order in which they were added (0-based indexes here). While a tree is read it
// is flat: every node at the top, its text its key. `Rebuild` makes the hierarchy: keys sorted
// by character code, each under its parent, so parents always come before their children.
class SiteTree {
public:
    int Count() const { return int(m_nodes.size()); }
    bool IsEmpty() const { return m_nodes.isEmpty(); }
    const FolderNode& Node(int index) const { return m_nodes[index]; }
    // The index of the node with this key, -1 when there is none.
    int Find(const QString& key) const;
    const QList<int>& TopNodes() const { return m_top; }
    QStringList Keys() const;

    void Clear();
    // Adds a node at the top, its text its key; a key already present is not added twice.
    void AddFlat(const QString& key, int image = 2);

    // Turns the nodes (flat or not) into the hierarchy: every key under its parent, siblings in
    // character-code order, the node whose key is `emphasisKey` in bold. A key whose parent is
    // missing (a damaged cache file) gets its missing ancestors, so that every folder can be
    // reached; only keys without any "/" after their first character stand at the top.
    void Rebuild(const QString& emphasisKey = QString());
    // The same from a list of keys.
    void BuildFromKeys(const QStringList& keys, const QString& emphasisKey = QString());
    // Gives a folder and all its descendants a new key (a rename or a move), then rebuilds. A
    // key that only starts with the same characters (/Site/ab for /Site/a) is left alone.
    void Rekey(const QString& oldKey, const QString& newKey);
    // Removes a node with all its descendants; the other nodes keep their order.
    void RemoveSubtree(int index);

    // The key of the parent folder: the key up to its last "/"; empty for a top key.
    static QString ParentKey(const QString& key);
    // Whether `key` is `folder` or one of its descendants.
    static bool IsWithin(const QString& key, const QString& folder);

private:
    void Reindex();

    QList<FolderNode> m_nodes;
    QList<int> m_top;
    // Once rebuilt the nodes are in key order and found by halving; the index by key is only
    // kept while nodes are added flat.
    bool m_built = false;
    QHash<QString, int> m_index;
};

} // namespace kestrane
