#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "series/QuoteRec.h"

// The bars of a series, oldest first, in one block of memory so that the calculators walk them
// in order. The readers add older bars at the front, so the block keeps room before its first
// bar as well as after its last; either end grows in amortised constant time.
class CQuoteBars {
public:
    using value_type = CQuoteRec;
    using iterator = CQuoteRec*;
    using const_iterator = const CQuoteRec*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    CQuoteBars() = default;
    CQuoteBars(const CQuoteBars&) = default;
    CQuoteBars(CQuoteBars&&) = default;
    CQuoteBars& operator=(const CQuoteBars&) = default;
    CQuoteBars& operator=(CQuoteBars&&) = default;
    ~CQuoteBars() { KeepSpare(m_store); }

    size_t size() const { return m_end - m_begin; }
    bool empty() const { return m_end == m_begin; }

    CQuoteRec& operator[](size_t i) { return m_store[m_begin + i]; }
    const CQuoteRec& operator[](size_t i) const { return m_store[m_begin + i]; }
    CQuoteRec& front() { return m_store[m_begin]; }
    const CQuoteRec& front() const { return m_store[m_begin]; }
    CQuoteRec& back() { return m_store[m_end - 1]; }
    const CQuoteRec& back() const { return m_store[m_end - 1]; }
    CQuoteRec* data() { return m_store.data() + m_begin; }
    const CQuoteRec* data() const { return m_store.data() + m_begin; }

    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    void push_back(const CQuoteRec& rec) {
        if (m_end == m_store.size()) Regrow(false);
        m_store[m_end++] = rec;
    }
    void push_front(const CQuoteRec& rec) {
        if (m_begin == 0) Regrow(true);
        m_store[--m_begin] = rec;
    }
    // Room for one more bar at the front, handed out as it is (holding whatever it last held):
    // a reader fills every field of it in place instead of copying a finished bar in.
    CQuoteRec& push_front_unset() {
        if (m_begin == 0) Regrow(true);
        return m_store[--m_begin];
    }
    void pop_front() { ++m_begin; }
    void pop_back() { --m_end; }
    void clear() { m_begin = m_end = m_store.size() / 2; }
    // Empties the bars with all the room before the first place, for a reader that adds the
    // older bars at the front: a series read again into its own block then never regrows.
    void clear_for_front() { m_begin = m_end = m_store.size(); }
    void resize(size_t n) {
        while (size() > n) pop_back();
        while (size() < n) push_back(CQuoteRec());
    }

private:
    // Moves the bars into a block at least twice their size (at least 8 more), the free room on
    // the side that ran out. The block is the thread's spare one when that is large enough.
    void Regrow(bool atFront) {
        const size_t n = size();
        const size_t want = n + (n < 8 ? 8 : n);
        std::vector<CQuoteRec> store;
        if (std::vector<CQuoteRec>* spare = Spare(); spare && spare->size() >= want)
            store.swap(*spare);
        else
            store.resize(want);
        const size_t begin = atFront ? store.size() - n : 0;
        for (size_t i = 0; i < n; ++i) store[begin + i] = std::move(m_store[m_begin + i]);
        m_store.swap(store);
        m_begin = begin;
        m_end = begin + n;
        KeepSpare(store);
    }

    // One block of a series that ended is kept for the thread's next series: a large block fresh
    // from the system costs a page fault for every page, more than reading bars into it does.
    // Null once the thread's spare is gone (series destroyed while the thread ends).
    struct SpareBlock {
        std::vector<CQuoteRec> block;
        ~SpareBlock() { Gone() = true; }
        static bool& Gone() {
            thread_local bool gone = false;
            return gone;
        }
    };
    static std::vector<CQuoteRec>* Spare() {
        if (SpareBlock::Gone()) return nullptr;
        thread_local SpareBlock spare;
        return &spare.block;
    }
    static void KeepSpare(std::vector<CQuoteRec>& block) {
        if (block.empty()) return;
        std::vector<CQuoteRec>* spare = Spare();
        if (spare && block.size() > spare->size()) spare->swap(block);
    }

    std::vector<CQuoteRec> m_store;
    size_t m_begin = 0;
    size_t m_end = 0;
};
