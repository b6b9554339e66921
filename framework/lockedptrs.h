// Pointer containers that take their own lock for every operation: a vector with a walk that
// lets the visitor remove entries, a list and an ordered map. Each owns its entries (deletes
// what it still holds) only when constructed so.
#pragma once

#include "framework/sync.h"

#include <cstddef>
#include <list>
#include <map>
#include <vector>

namespace NAsb
{

// A visitor for CPtrVect::ForEach.
template <class T> class CForEach
{
  public:
    virtual ~CForEach() = default;
    // Called for one entry; true to go on.
    virtual bool operator()(T* /*pEntry*/)
    {
        return false;
    }
    // Called after a complete walk.
    virtual void OnEnd()
    {
    }
};

template <class T> class CPtrVect
{
  public:
    explicit CPtrVect(bool owning) : m_bOwning(owning)
    {
    }
    ~CPtrVect()
    {
        if (m_bOwning)
            DeleteAll();
    }
    CPtrVect(const CPtrVect&) = delete;
    CPtrVect& operator=(const CPtrVect&) = delete;

    void Add(T* p)
    {
        CLock lock(m_lock);
        m_items.push_back(p);
    }

    // True when p was there; a walk in progress goes on with the entry after it.
    bool Remove(T* p)
    {
        CLock lock(m_lock);
        return RemoveNoLock(p);
    }

    // Remove for visitors inside ForEach, which holds the lock already.
    bool RemoveNoLock(T* p)
    {
        if (!p)
            return false;
        const int pos = FindNoLock(p);
        if (pos < 0)
            return false;
        m_items.erase(m_items.begin() + pos);
        if (static_cast<std::size_t>(pos) < m_nCursor)
            --m_nCursor;
        return true;
    }

    int GetCount() const
    {
        CLock lock(m_lock);
        return static_cast<int>(m_items.size());
    }

    // Position of the first entry equal to p, -1 when there is none.
    int Find(T* p) const
    {
        CLock lock(m_lock);
        return FindNoLock(p);
    }

    // Calls the visitor for each non-null entry under the lock; false when the visitor stopped
    // the walk, else OnEnd and true.
    bool ForEach(CForEach<T>& visitor)
    {
        CLock lock(m_lock);
        std::size_t pos = 0;
        for (;;)
        {
            while (pos < m_items.size() && !m_items[pos])
                ++pos;
            if (pos >= m_items.size())
                break;
            m_nCursor = pos + 1;
            if (!visitor(m_items[pos]))
                return false;
            pos = m_nCursor;
        }
        visitor.OnEnd();
        return true;
    }

    void DeleteAll()
    {
        CLock lock(m_lock);
        std::vector<T*> items;
        items.swap(m_items);
        m_nCursor = 0;
        for (T* p : items)
            delete p;
    }

    // The lock of the container, for callers that keep data of their own in step with it.
    CCritSec& GetLock() const
    {
        return m_lock;
    }

  private:
    int FindNoLock(T* p) const
    {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] && m_items[i] == p)
                return static_cast<int>(i);
        return -1;
    }

    std::vector<T*> m_items;
    std::size_t m_nCursor = 0; // next entry of the walk in progress
    bool m_bOwning;
    mutable CCritSec m_lock;
};

template <class T> class CShPtrList
{
  public:
    explicit CShPtrList(bool owning) : m_bOwning(owning)
    {
    }
    ~CShPtrList()
    {
        RemoveAll();
    }
    CShPtrList(const CShPtrList&) = delete;
    CShPtrList& operator=(const CShPtrList&) = delete;

    void PushBack(T* p)
    {
        CLock lock(m_lock);
        m_items.push_back(p);
    }

    // The first entry, null on an empty list.
    T* PopFront()
    {
        CLock lock(m_lock);
        if (m_items.empty())
            return nullptr;
        T* p = m_items.front();
        m_items.pop_front();
        return p;
    }

    // Empties the list; an owning list deletes its entries.
    void RemoveAll()
    {
        CLock lock(m_lock);
        std::list<T*> items;
        items.swap(m_items);
        if (m_bOwning)
            for (T* p : items)
                delete p;
    }

  private:
    std::list<T*> m_items;
    bool m_bOwning;
    CCritSec m_lock;
};

template <class K, class V> class CShPtrMap
{
  public:
    explicit CShPtrMap(bool owning) : m_bOwning(owning)
    {
    }
    ~CShPtrMap()
    {
        RemoveAll();
    }
    CShPtrMap(const CShPtrMap&) = delete;
    CShPtrMap& operator=(const CShPtrMap&) = delete;

    // A key already there keeps its value.
    void Insert(const K& key, V* value)
    {
        CLock lock(m_lock);
        m_items.emplace(key, value);
    }

    // Takes the entry out and gives its value (not deleted); null when the key is absent.
    V* Remove(const K& key)
    {
        CLock lock(m_lock);
        const auto it = m_items.find(key);
        if (it == m_items.end())
            return nullptr;
        V* value = it->second;
        m_items.erase(it);
        return value;
    }

    // Empties the map; an owning map deletes the values.
    void RemoveAll()
    {
        CLock lock(m_lock);
        while (!m_items.empty())
        {
            V* value = m_items.begin()->second;
            m_items.erase(m_items.begin());
            if (m_bOwning)
                delete value;
        }
    }

  private:
    std::map<K, V*> m_items;
    bool m_bOwning;
    CCritSec m_lock;
};

} // namespace NAsb
