/*
 * Holds folder nodes in one list, addressed by index, in two phases. While nodes are added flat, a
 * hash from key to index finds them and turns away duplicates. Rebuild sorts the nodes by key,
 * links each to its parent, then drops the hash, and Find searches the sorted list by halving from
 * then on. AddFlat after a rebuild first restores the hash. Rekey goes through the keys and a full
 * rebuild, while RemoveSubtree filters the nodes and relinks the rest with Reindex.
 */
#include "site/SiteTree.h"

#include <algorithm>
#include <numeric>

namespace kestrane {

QString SiteTree::ParentKey(const QString& key) {
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    // With no slash, or only a leading one, the key is a top key: "/Site/a/b" gives "/Site/a", and
    // "/Site" gives "".
    return slash <= 0 ? QString() : key.left(slash);
}

bool SiteTree::IsWithin(const QString& key, const QString& folder) {
    // The test on the next character keeps "/Site/ab" out of "/Site/a". The size test comes first,
    // so at() stays in range.
    return key == folder || (key.size() > folder.size() && key.startsWith(folder) &&
                             key.at(folder.size()) == QLatin1Char('/'));
}

QStringList SiteTree::Keys() const {
    QStringList keys;
    keys.reserve(m_nodes.size());
    for (const FolderNode& node : m_nodes)
        keys.append(node.key);
    return keys;
}

int SiteTree::Find(const QString& key) const {
    // Before a rebuild the nodes are in insertion order, so only the hash can find them.
    if (!m_built)
        return m_index.value(key, -1);
    const auto found =
        std::lower_bound(m_nodes.cbegin(), m_nodes.cend(), key,
                         [](const FolderNode& node, const QString& k) { return node.key < k; });
    // lower_bound is valid only because a built tree is sorted by key.
    return found != m_nodes.cend() && found->key == key ? int(found - m_nodes.cbegin()) : -1;
}

void SiteTree::Clear() {
    m_nodes.clear();
    m_top.clear();
    m_index.clear();
    m_built = false;
}

void SiteTree::AddFlat(const QString& key, int image) {
    if (m_built) { // back to adding: the index by key again
        m_built = false;
        m_index.reserve(m_nodes.size());
        for (int i = 0; i < m_nodes.size(); ++i)
            m_index.insert(m_nodes[i].key, i);
    }
    if (m_index.contains(key))
        return;
    FolderNode node;
    node.key = key;
    node.image = image;
    // Every flat node is a top node, so its row is its place among the top nodes.
    node.row = int(m_top.size());
    m_index.insert(key, int(m_nodes.size()));
    m_top.append(int(m_nodes.size()));
    m_nodes.append(std::move(node));
}

void SiteTree::Rebuild(const QString& emphasisKey) {
    // Every key with all its ancestors, once (a damaged cache file may lack some).
    const int given = Count();
    for (int i = 0; i < given; ++i) {
        for (QString k = ParentKey(m_nodes[i].key); !k.isEmpty() && !m_index.contains(k);
             k = ParentKey(k))
            AddFlat(k);
    }
    // Character codes, no locale: upper case before lower case, a key before its extensions.
    // The nodes move; their keys are not copied.
    QList<int> order(m_nodes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return m_nodes[a].key < m_nodes[b].key; });
    QList<FolderNode> old = std::move(m_nodes);
    // Clear empties the hash and resets m_built, so the loop below can find parents already placed
    // through m_index.
    Clear();
    m_nodes.reserve(old.size());
    m_index.reserve(old.size());
    for (const int from : std::as_const(order)) {
        FolderNode node;
        node.key = std::move(old[from].key);
        node.bold = !emphasisKey.isEmpty() && node.key == emphasisKey;
        const int index = int(m_nodes.size());
        const QString parentKey = ParentKey(node.key);
        // A key sorts after its own prefix, so a parent is placed before its children and is
        // already in the hash.
        const int parent = parentKey.isEmpty() ? -1 : m_index.value(parentKey, -1);
        // Since the missing ancestors were added above, only top keys have no parent here.
        if (parent < 0) {
            node.image = 1;
            node.row = int(m_top.size());
            m_top.append(index);
        } else {
            // The text skips the parent key and its slash: "/Site/a/b" under "/Site/a" starts at
            // 8, giving "b".
            node.nameStart = int(parentKey.size() + 1);
            node.image = 2;
            node.parent = parent;
            node.row = int(m_nodes[parent].children.size());
            m_nodes[parent].children.append(index);
        }
        m_index.insert(node.key, index);
        m_nodes.append(std::move(node));
    }
    m_built = true;
    // The hash is dropped, and Find now halves.
    m_index = {};
}

void SiteTree::BuildFromKeys(const QStringList& keys, const QString& emphasisKey) {
    Clear();
    for (const QString& key : keys) {
        if (!key.isEmpty())
            AddFlat(key);
    }
    Rebuild(emphasisKey);
}

void SiteTree::Rekey(const QString& oldKey, const QString& newKey) {
    QStringList keys = Keys();
    for (QString& key : keys) {
        if (IsWithin(key, oldKey))
            key = newKey + key.mid(oldKey.size());
    }
    // The rebuild has no emphasis key, so bold is lost. Keys that collide after the rename are
    // added once.
    BuildFromKeys(keys);
}

void SiteTree::RemoveSubtree(int index) {
    if (index < 0 || index >= m_nodes.size())
        return;
    const QString gone = m_nodes[index].key;
    QList<FolderNode> kept;
    kept.reserve(m_nodes.size());
    for (FolderNode& node : m_nodes) {
        if (!IsWithin(node.key, gone))
            kept.append(std::move(node));
    }
    m_nodes = std::move(kept);
    // Indexes shifted when nodes were dropped, so every link is recomputed.
    Reindex();
}

// After nodes went: the links between the remaining ones, from their keys.
void SiteTree::Reindex() {
    m_top.clear();
    // A built list stays sorted after filtering, so Find can halve without the hash.
    if (!m_built) {
        m_index.clear();
        m_index.reserve(m_nodes.size());
        for (int i = 0; i < m_nodes.size(); ++i)
            m_index.insert(m_nodes[i].key, i);
    }
    for (FolderNode& node : m_nodes)
        node.children.clear();
    for (int i = 0; i < m_nodes.size(); ++i) {
        FolderNode& node = m_nodes[i];
        // A top node stays at the top. Any other node finds its parent again by key, and that
        // parent survives because a removed subtree takes all its descendants.
        const int parent = node.parent < 0 ? -1 : Find(ParentKey(node.key));
        node.parent = parent;
        QList<int>& siblings = parent < 0 ? m_top : m_nodes[parent].children;
        node.row = int(siblings.size());
        siblings.append(i);
    }
}

} // namespace kestrane
