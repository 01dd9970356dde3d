#include "site/SiteTree.h"

#include <QSet>
#include <algorithm>

namespace kestrane {

QString SiteTree::ParentKey(const QString& key) {
    const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QString() : key.left(slash);
}

bool SiteTree::IsWithin(const QString& key, const QString& folder) {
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

void SiteTree::Clear() {
    m_nodes.clear();
    m_top.clear();
    m_index.clear();
}

void SiteTree::AddFlat(const QString& key, int image) {
    if (m_index.contains(key))
        return;
    FolderNode node;
    node.key = key;
    node.text = key;
    node.image = image;
    node.row = int(m_top.size());
    m_index.insert(key, int(m_nodes.size()));
    m_top.append(int(m_nodes.size()));
    m_nodes.append(std::move(node));
}

void SiteTree::Rebuild(const QString& emphasisKey) {
    BuildFromKeys(Keys(), emphasisKey);
}

void SiteTree::BuildFromKeys(const QStringList& keys, const QString& emphasisKey) {
    // Every key with all its ancestors, once.
    QSet<QString> all;
    all.reserve(keys.size());
    for (const QString& key : keys) {
        if (key.isEmpty())
            continue;
        for (QString k = key; !k.isEmpty() && !all.contains(k); k = ParentKey(k))
            all.insert(k);
    }
    QStringList sorted(all.begin(), all.end());
    // Character codes, no locale: upper case before lower case, a key before its extensions.
    std::sort(sorted.begin(), sorted.end());

    Clear();
    m_nodes.reserve(sorted.size());
    m_index.reserve(sorted.size());
    for (const QString& key : std::as_const(sorted)) {
        FolderNode node;
        node.key = key;
        node.bold = !emphasisKey.isEmpty() && key == emphasisKey;
        const int index = int(m_nodes.size());
        const QString parentKey = ParentKey(key);
        const int parent = parentKey.isEmpty() ? -1 : m_index.value(parentKey, -1);
        if (parent < 0) {
            node.text = key;
            node.image = 1;
            node.row = int(m_top.size());
            m_top.append(index);
        } else {
            node.text = key.mid(parentKey.size() + 1);
            node.image = 2;
            node.parent = parent;
            node.row = int(m_nodes[parent].children.size());
            m_nodes[parent].children.append(index);
        }
        m_index.insert(key, index);
        m_nodes.append(std::move(node));
    }
}

void SiteTree::Rekey(const QString& oldKey, const QString& newKey) {
    QStringList keys = Keys();
    for (QString& key : keys) {
        if (IsWithin(key, oldKey))
            key = newKey + key.mid(oldKey.size());
    }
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
    Reindex();
}

// After nodes went: the links between the remaining ones, from their keys.
void SiteTree::Reindex() {
    m_top.clear();
    m_index.clear();
    m_index.reserve(m_nodes.size());
    for (int i = 0; i < m_nodes.size(); ++i) {
        m_nodes[i].children.clear();
        m_index.insert(m_nodes[i].key, i);
    }
    for (int i = 0; i < m_nodes.size(); ++i) {
        FolderNode& node = m_nodes[i];
        const int parent = node.parent < 0 ? -1 : m_index.value(ParentKey(node.key), -1);
        node.parent = parent;
        QList<int>& siblings = parent < 0 ? m_top : m_nodes[parent].children;
        node.row = int(siblings.size());
        siblings.append(i);
    }
}

} // namespace kestrane
