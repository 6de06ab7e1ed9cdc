// A chart document with bars set in memory and its view data over a recording canvas: what
// the layout and drawing tests start from.
#pragma once

#include "chart/draw/ChartViewData.h"
#include "platform/ProfileStore.h"
#include "platform/ScriptedUserServices.h"
#include "platform/canvas/RecordCanvas.h"
#include "support/TempDir.h"

#include <memory>

namespace zbtest {

class CChartViewFixture {
public:
    CChartViewFixture() : m_dir(true)
    {
        CProfileStore store;
        store.WriteString("Info", "Ver.", "1.98");
        m_doc = std::make_unique<CChartDocData>(store);
        m_view = std::make_unique<CChartViewData>(*m_doc);
    }

    // A bar dated `date` (a valid day) with its prices.
    void AddBar(const CDateTime& date, double open, double high, double low, double close, int64_t volume = 1000)
    {
        CQuoteRec q;
        q.date = date;
        q.open = open;
        q.high = high;
        q.low = low;
        q.close = close;
        q.volume = volume;
        q.value = static_cast<double>(volume) * close / 1000;
        m_doc->m_quotes.m_dqQuote.push_back(q);
    }
    // `count` daily bars from 2020/1/1 rising by 1 from 100.
    void AddRising(int count)
    {
        for (int i = 0; i < count; ++i) {
            const double c = 100 + i;
            AddBar(CDateTime(CDateTime(2020, 1, 1).GetDate() + i), c - 1, c + 2, c - 2, c, 1000 + i);
        }
    }
    // The price scale and a fixed price pane.
    void SetPriceScale(double lo, double hi, double step, SViewRect pane = {10, 100, 1000, 300})
    {
        m_doc->m_dScaleMin = lo;
        m_doc->m_dScaleMax = hi;
        m_doc->m_dScaleStep = step;
        m_view->m_rcPrice = pane;
        m_view->m_rcPlot = {pane.left, pane.top, pane.right, pane.bottom};
    }

    CTempDir m_dir;
    CScriptedUserServices m_ui;
    std::unique_ptr<CChartDocData> m_doc;
    std::unique_ptr<CChartViewData> m_view;
    CRecordCanvas m_rec;
};

}  // namespace zbtest
