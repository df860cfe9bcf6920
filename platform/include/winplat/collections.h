// The framework's collection templates that the library's interfaces use:
// CArray (a growable array of values) and CMap (a map of values with the
// framework's position-based iteration).
#pragma once

#include "winplat/types.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

// An opaque iteration position; null means "no more elements".
struct __POSITION {};
using POSITION = __POSITION*;

template <class TYPE, class ARG_TYPE = const TYPE&> class CArray {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(items_.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return items_.empty(); }

    // Resizes; new elements are value-initialised. `growBy` is accepted for
    // compatibility; growth is the vector's own.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
        (void)growBy;
        items_.resize(static_cast<std::size_t>(std::max<INT_PTR>(newSize, 0)));
    }
    void FreeExtra() { items_.shrink_to_fit(); }
    void RemoveAll() { items_.clear(); }

    // Element access; the index must be valid, as in the framework.
    const TYPE& GetAt(INT_PTR i) const { return items_.at(static_cast<std::size_t>(i)); }
    TYPE& GetAt(INT_PTR i) { return items_.at(static_cast<std::size_t>(i)); }
    TYPE& ElementAt(INT_PTR i) { return items_.at(static_cast<std::size_t>(i)); }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return GetAt(i); }
    void SetAt(INT_PTR i, ARG_TYPE v) { items_.at(static_cast<std::size_t>(i)) = v; }
    // Sets the element, growing the array when `i` is past its end.
    void SetAtGrow(INT_PTR i, ARG_TYPE v) {
        if (i < 0)
            return;
        TYPE value(v); // `v` may be an element of this array, which may move
        if (static_cast<std::size_t>(i) >= items_.size())
            items_.resize(static_cast<std::size_t>(i) + 1);
        items_[static_cast<std::size_t>(i)] = std::move(value);
    }
    TYPE* GetData() { return items_.data(); }
    const TYPE* GetData() const { return items_.data(); }

    INT_PTR Add(ARG_TYPE v) {
        items_.push_back(v);
        return GetUpperBound();
    }
    INT_PTR Append(const CArray& other) {
        INT_PTR old = GetSize();
        items_.insert(items_.end(), other.items_.begin(), other.items_.end());
        return old;
    }
    void Copy(const CArray& other) {
        if (this != &other)
            items_ = other.items_;
    }
    void InsertAt(INT_PTR i, ARG_TYPE v, INT_PTR count = 1) {
        if (i < 0 || count <= 0)
            return;
        TYPE value(v); // `v` may be an element of this array, which may move
        if (static_cast<std::size_t>(i) > items_.size())
            items_.resize(static_cast<std::size_t>(i));
        items_.insert(items_.begin() + i, static_cast<std::size_t>(count), value);
    }
    void RemoveAt(INT_PTR i, INT_PTR count = 1) {
        if (i < 0 || count <= 0 || static_cast<std::size_t>(i) >= items_.size())
            return;
        auto last = std::min<std::size_t>(items_.size(), static_cast<std::size_t>(i + count));
        items_.erase(items_.begin() + i, items_.begin() + static_cast<std::ptrdiff_t>(last));
    }

    // Range-for support.
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TYPE> items_;
};

// Keys are kept in ascending order, so iteration is deterministic.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE> class CMap {
public:
    INT_PTR GetCount() const { return static_cast<INT_PTR>(map_.size()); }
    INT_PTR GetSize() const { return GetCount(); }
    bool IsEmpty() const { return map_.empty(); }

    BOOL Lookup(ARG_KEY key, VALUE& value) const {
        auto it = map_.find(key);
        if (it == map_.end())
            return FALSE;
        value = it->second;
        return TRUE;
    }
    // Gives the value of `key`, inserting a default value when absent.
    VALUE& operator[](ARG_KEY key) { return map_[key]; }
    void SetAt(ARG_KEY key, ARG_VALUE value) { map_[key] = value; }
    BOOL RemoveKey(ARG_KEY key) { return map_.erase(key) ? TRUE : FALSE; }
    void RemoveAll() { map_.clear(); }

    POSITION GetStartPosition() const { return map_.empty() ? nullptr : ToPosition(map_.begin()); }
    // Fills key and value of the element at `pos` and advances `pos`.
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
        auto it = map_.find(*reinterpret_cast<const KEY*>(pos));
        key = it->first;
        value = it->second;
        ++it;
        pos = it == map_.end() ? nullptr : ToPosition(it);
    }

    auto begin() const { return map_.begin(); }
    auto end() const { return map_.end(); }

private:
    template <class It> static POSITION ToPosition(It it) {
        return reinterpret_cast<POSITION>(const_cast<KEY*>(&it->first));
    }
    std::map<KEY, VALUE> map_;
};
