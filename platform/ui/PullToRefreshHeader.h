#pragma once
#include <QDateTime>
#include <QWidget>

namespace ui {

class Label;
class PullToRefreshHeader;
class TableView;

class PullToRefreshHeaderDelegate {
  public:
    virtual ~PullToRefreshHeaderDelegate() = default;
    virtual void pullToRefreshHeaderDidTriggerRefresh(PullToRefreshHeader*) {}
    virtual bool pullToRefreshHeaderDataSourceIsLoading(PullToRefreshHeader*) { return false; }
    virtual QDateTime pullToRefreshHeaderDataSourceLastUpdated(PullToRefreshHeader*) { return {}; }
};

// The strip above a table's first row. The screen forwards its table's scroll and
// drag-end events; a drag released past the threshold asks the delegate to refresh, and
// the header stays open until refreshScrollViewDataSourceDidFinishedLoading.
class PullToRefreshHeader : public QWidget {
    Q_OBJECT
  public:
    enum class State { Normal, Pulling, Loading };
    static constexpr int kHeight = 65;
    // The band reaches this far above the rows, so a long pull never shows a gap above it.
    static constexpr int kBandHeight = 2000;
    static constexpr int kThreshold = 65;
    static constexpr int kLoadingInset = 60;

    // Adds itself above the table's rows.
    explicit PullToRefreshHeader(TableView* table);

    PullToRefreshHeaderDelegate* delegate() const { return m_delegate; }
    void setDelegate(PullToRefreshHeaderDelegate* delegate) { m_delegate = delegate; }
    State state() const { return m_state; }
    QString statusText() const;
    QString lastUpdatedText() const;

    void refreshLastUpdatedDate();
    void refreshScrollViewDidScroll(TableView* table);
    void refreshScrollViewDidEndDragging(TableView* table);
    void refreshScrollViewDataSourceDidFinishedLoading(TableView* table);

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    void setState(State state);
    bool isLoading();

    PullToRefreshHeaderDelegate* m_delegate = nullptr;
    State m_state = State::Normal;
    Label* m_status = nullptr;
    Label* m_lastUpdated = nullptr;
};

} // namespace ui
