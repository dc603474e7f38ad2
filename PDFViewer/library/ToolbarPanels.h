#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

// The two panels over the main list's toolbar, owned by the list: the download panel
// (Wi-Fi, FTP, cloud, Box, queue, photos, camera; tags 1 to 3, 7, 4 to 6) and the sort panel (name, date,
// size, type; tags 1 to 4). Each opens from its toolbar button and closes the other.
class ToolbarPanels : public QObject {
    Q_OBJECT
  public:
    explicit ToolbarPanels(QWidget* host, QObject* parent = nullptr);

    QWidget* downloadView() const { return m_download; }
    QWidget* sortView() const { return m_sort; }
    // The download panel's button with `tag`, the anchor of the menu it opens.
    QWidget* downloadButton(int tag) const;

    // Called with the tapped button's tag; the download panel hides itself first.
    std::function<void(int tag)> onDownload;
    std::function<void(int tag)> onSort;

    void toggleDownloads();
    void toggleSort();
    void hide();
    // Above the toolbar's top edge (`barTop`) in a host `width` wide.
    void layout(int width, int barTop, bool landscape);

    // Lays the panel's buttons out in rows of `columns`, in their order.
    static void arrange(QWidget* panel, int columns);

  private:
    QWidget* makePanel(QWidget* host, const QList<std::tuple<int, QString, QString>>& buttons, int columns);

    QPointer<QWidget> m_download;
    QPointer<QWidget> m_sort;
};
