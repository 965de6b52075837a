#pragma once
// The kerning pairs of a font: ((first, second) character, extra advance at
// the font's size). Stored as a "map", but kept in the order the pairs were
// read; the layout searches it by binary search over (first, second).

#include <cstdint>
#include <utility>
#include <vector>

class KerningTable
{
public:
    using key_type = std::pair<uint16_t, uint16_t>;
    using mapped_type = float;
    using value_type = std::pair<key_type, mapped_type>;
    using Storage = std::vector<value_type>;
    using iterator = Storage::iterator;
    using const_iterator = Storage::const_iterator;

    void clear() { m_Pairs.clear(); }
    size_t size() const { return m_Pairs.size(); }
    bool empty() const { return m_Pairs.empty(); }
    iterator begin() { return m_Pairs.begin(); }
    iterator end() { return m_Pairs.end(); }
    const_iterator begin() const { return m_Pairs.begin(); }
    const_iterator end() const { return m_Pairs.end(); }
    // Reading appends in stream order (the hint is the end).
    iterator emplace_hint(const_iterator, value_type&& entry)
    {
        m_Pairs.push_back(std::move(entry));
        return m_Pairs.end() - 1;
    }
    void emplace(value_type&& entry) { m_Pairs.push_back(std::move(entry)); }
    void Add(uint16_t first, uint16_t second, float value) { m_Pairs.push_back({{first, second}, value}); }
    const Storage& GetPairs() const { return m_Pairs; }

private:
    Storage m_Pairs;
};
