// The column descriptions of both list kinds as the column order dialog edits them.
#pragma once

#include "board/lists/model/ColumnOrder.h"
#include "board/lists/model/InfoDao.h"
#include "board/lists/model/InfoFields.h"

#include <vector>

// The descriptions of a result list; the code column (data number 0) stays shown.
class CInfoFieldsColumns : public IColumnSet {
public:
    explicit CInfoFieldsColumns(std::vector<SInfoFields>& fields) : m_fields(fields) {}
    int GetCount() const override { return static_cast<int>(m_fields.size()); }
    std::string GetTitle(int i) const override { return m_fields[i].strTitle; }
    bool IsVisible(int i) const override { return m_fields[i].bVisible; }
    int GetPosition(int i) const override { return m_fields[i].iColumnPos; }
    void SetColumn(int i, int nPosition, bool bVisible) override
    {
        m_fields[i].iColumnPos = nPosition;
        m_fields[i].bVisible = bVisible;
    }
    bool IsPinned(int i) const override { return m_fields[i].iDataNo == 0; }

private:
    std::vector<SInfoFields>& m_fields;
};

// The columns of a recordset list; the column captioned "ｺｰﾄﾞ" stays shown.
class CInfoDaoColumns : public IColumnSet {
public:
    explicit CInfoDaoColumns(CInfoDao& info) : m_info(info) {}
    int GetCount() const override { return m_info.GetCount(); }
    std::string GetTitle(int i) const override { return m_info.m_strCaption[i]; }
    bool IsVisible(int i) const override { return m_info.m_bVisible[i] != 0; }
    int GetPosition(int i) const override { return m_info.m_nPosition[i]; }
    void SetColumn(int i, int nPosition, bool bVisible) override
    {
        m_info.m_nPosition[i] = nPosition;
        m_info.m_bVisible[i] = bVisible ? 1 : 0;
    }
    bool IsPinned(int i) const override { return m_info.m_strCaption[i] == "ｺｰﾄﾞ"; }

private:
    CInfoDao& m_info;
};
