#pragma once
#include <QIODevice>
#include <vector>

namespace media {

class CafReader;

// Presents a CafReader as a sequential stream of PCM bytes for an audio output to
// pull. A read error ends the stream and is kept for the player to report.
class CafPcmStream : public QIODevice {
  public:
    explicit CafPcmStream(CafReader& reader, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    bool atEnd() const override;
    qint64 bytesAvailable() const override;
    bool hasReadError() const { return m_readError; }
    void clearReadError() { m_readError = false; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    CafReader& m_reader;
    std::vector<qint16> m_scratch;
    bool m_readError = false;
};

} // namespace media
