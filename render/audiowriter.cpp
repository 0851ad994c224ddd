#include "audiowriter.h"

namespace
{
    // JUCE's WAV header: RIFF, JUNK (room for an RF64 header), fmt and the data chunk's head.
    constexpr size_t wavheadersize = 104;

    juce::uint32 readle32 (const char* b)
    {
        const auto* u = reinterpret_cast<const juce::uint8*> (b);
        return (juce::uint32) u[0] | (juce::uint32) u[1] << 8 | (juce::uint32) u[2] << 16 | (juce::uint32) u[3] << 24;
    }

    void writele32 (char* b, juce::uint32 v)
    {
        for (int i = 0; i < 4; ++i)
            b[i] = (char) ((v >> (8 * i)) & 0xff);
    }

    void writele16 (char* b, int v)
    {
        b[0] = (char) (v & 0xff);
        b[1] = (char) ((v >> 8) & 0xff);
    }

    // Copies the part of a write of `size` bytes at `position` that lies before `limit` into
    // `kept`, growing it as needed; returns how many bytes that was.
    size_t keepbefore (juce::MemoryBlock& kept, juce::int64 limit, juce::int64 position, const void* data, size_t size)
    {
        if (position >= limit)
            return 0;
        const auto n = (size_t) std::min<juce::int64> ((juce::int64) size, limit - position);
        if (kept.getSize() < (size_t) (position + (juce::int64) n))
            kept.setSize ((size_t) (position + (juce::int64) n), true);
        kept.copyFrom (data, (int) position, n);
        return n;
    }

    // Passes a writer's bytes on to a destination's stream it does not own (the writer
    // deletes its stream). The first `headersize` bytes are held until whole, then go out as
    // `finalheader` when given (a target that cannot seek), else through `fix`. A seek the
    // target refuses drops the writes after it, so nothing a writer meant to put back at the
    // start lands at the end instead.
    class writerstream : public juce::OutputStream
    {
    public:
        writerstream (juce::OutputStream& target, bool canseek, juce::MemoryBlock finalheader, size_t heldsize,
                      void (*headerfix) (juce::MemoryBlock&))
            : to (target), seekable (canseek), header (std::move (finalheader)), fix (headerfix),
              headersize ((juce::int64) std::max (heldsize, header.getSize()))
        {}

        bool write (const void* data, size_t size) override
        {
            if (dropping)
                return true;
            auto* bytes = static_cast<const char*> (data);
            if (position < headersize)
            {
                const auto n = keepbefore (held, headersize, position, bytes, size);
                position += (juce::int64) n;
                bytes += n;
                size -= n;
                if (position == headersize && ! sendheader())
                    return false;
            }
            if (size == 0)
                return true;
            position += (juce::int64) size;
            return to.write (bytes, size);
        }

        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 p) override
        {
            if (p == position)
            {
                dropping = false;
                return true;
            }
            // A held header is written again whole, from its start; past it any seek the target
            // allows goes through.
            const bool allowed = seekable && header.isEmpty() && (p == 0 || p >= headersize);
            if (! allowed || ! to.setPosition (p))
            {
                dropping = true;
                return false;
            }
            dropping = false;
            position = p;
            return true;
        }

        void flush() override { to.flush(); }

    private:
        bool sendheader()
        {
            if (! header.isEmpty())
                return to.write (header.getData(), header.getSize());
            if (fix != nullptr)
                fix (held);
            return to.write (held.getData(), held.getSize());
        }

        juce::OutputStream& to;
        bool seekable;
        juce::MemoryBlock header, held;
        void (*fix) (juce::MemoryBlock&);
        juce::int64 headersize, position = 0;
        bool dropping = false;
    };

    // Keeps the first bytes written, counts the rest: enough to let a writer produce its
    // final header without the data behind it.
    class headerstream : public juce::OutputStream
    {
    public:
        explicit headerstream (juce::MemoryBlock& keep) : kept (keep) {}

        bool write (const void* data, size_t size) override
        {
            keepbefore (kept, keepsize, position, data, size);
            position += (juce::int64) size;
            return true;
        }
        juce::int64 getPosition() override { return position; }
        bool setPosition (juce::int64 p) override
        {
            position = p;
            return true;
        }
        void flush() override {}

    private:
        static constexpr juce::int64 keepsize = 4096;
        juce::MemoryBlock& kept;
        juce::int64 position = 0;
    };

    juce::AudioFormatWriter* makewriter (outputformat format, juce::OutputStream* stream, double rate, int channels, int bits)
    {
        return makeformat (format)->createWriterFor (stream, rate, (unsigned int) channels, bits, {}, 0);
    }

    // The header a writer leaves after `frames` frames, worked out by writing silence.
    juce::MemoryBlock finalheader (outputformat format, double rate, int channels, int bits, juce::int64 frames)
    {
        juce::MemoryBlock kept;
        juce::int64 headersize = 0;
        {
            auto* counter = new headerstream (kept);
            std::unique_ptr<juce::AudioFormatWriter> writer (makewriter (format, counter, rate, channels, bits));
            if (writer == nullptr)
            {
                delete counter;
                return {};
            }
            headersize = counter->getPosition();

            constexpr int chunk = 65536;
            std::vector<int> zeros ((size_t) chunk, 0);
            std::vector<const int*> pointers ((size_t) channels + 1, zeros.data());
            pointers.back() = nullptr;
            for (juce::int64 done = 0; done < frames; done += chunk)
                writer->write (pointers.data(), (int) std::min<juce::int64> (chunk, frames - done));
        }
        kept.setSize ((size_t) headersize);
        return kept;
    }
}

void addfloatwavfacts (juce::MemoryBlock& header)
{
    auto* h = static_cast<char*> (header.getData());
    if (header.getSize() != wavheadersize || std::memcmp (h, "RIFF", 4) != 0 || std::memcmp (h + 12, "JUNK", 4) != 0 || readle32 (h + 16) != 52
        || std::memcmp (h + 72, "fmt ", 4) != 0 || readle32 (h + 76) != 16 || h[80] != 3 || h[81] != 0 || std::memcmp (h + 96, "data", 4) != 0)
        return;
    char fmt[16];
    std::memcpy (fmt, h + 80, sizeof (fmt));
    const auto blockalign = (juce::uint32) (juce::uint8) fmt[12] | (juce::uint32) (juce::uint8) fmt[13] << 8;
    const auto frames = blockalign > 0 ? readle32 (h + 100) / blockalign : 0;

    std::memset (h + 12, 0, 84);
    std::memcpy (h + 12, "JUNK", 4);
    writele32 (h + 16, 38);
    std::memcpy (h + 58, "fmt ", 4);
    writele32 (h + 62, 18);
    std::memcpy (h + 66, fmt, sizeof (fmt));
    writele16 (h + 82, 0); // cbSize: no extension
    std::memcpy (h + 84, "fact", 4);
    writele32 (h + 88, 4);
    writele32 (h + 92, frames);
}

std::unique_ptr<juce::AudioFormatWriter> createaudiowriter (destination& to, outputformat format, double rate, int channels, int bits,
                                                            juce::int64 frames)
{
    const bool floatwav = format == outputformat::wav && bits == 32;
    auto header = to.seekable() || format == outputformat::flac ? juce::MemoryBlock() : finalheader (format, rate, channels, bits, frames);
    if (floatwav)
        addfloatwavfacts (header);
    auto* stream =
        new writerstream (to.stream(), to.seekable(), std::move (header), floatwav ? wavheadersize : 0, floatwav ? addfloatwavfacts : nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (makewriter (format, stream, rate, channels, bits));
    if (writer == nullptr)
        delete stream;
    return writer;
}
