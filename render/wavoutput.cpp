/*
 * Creates WAV writers for destinations that can seek and for those that cannot. A WAV header holds
 * the data's length, which a writer normally fills in by seeking back at the end. Where that is
 * impossible, a trial run with silence of the same length produces the finished header first, and
 * a stream placed between writer and destination puts it in place of the provisional one. This
 * needs the exact frame count beforehand.
 */
#include "wavoutput.h"

namespace
{
    // Passes writes on to a stream it does not own (the writer deletes its stream); the
    // first header.getSize() bytes are replaced by `header` when it is not empty.
    class forwardingstream : public juce::OutputStream
    {
    public:
        forwardingstream (juce::OutputStream& target, juce::MemoryBlock finalheader) : to (target), header (std::move (finalheader)) {}

        // Swallows the writer's own header, however it is split into writes, and sends the stored
        // one once the last of its bytes has arrived. With a 44-byte header, a first write of 50
        // bytes sends the 44 stored bytes and then the remaining 6.
        bool write (const void* data, size_t size) override
        {
            auto* bytes = static_cast<const char*> (data);
            const auto headersize = (juce::int64) header.getSize();
            if (position < headersize)
            {
                const auto skipped = (size_t) std::min<juce::int64> ((juce::int64) size, headersize - position);
                position += (juce::int64) skipped;
                bytes += skipped;
                size -= skipped;
                if (position == headersize && ! to.write (header.getData(), header.getSize()))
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
                return true;
            // With a stored header the seek is refused, so the writer cannot put its header out a
            // second time. Otherwise p goes to the target unchanged, which is right only if the
            // target also started at position 0.
            if (! header.isEmpty() || ! to.setPosition (p))
                return false;
            position = p;
            return true;
        }

        void flush() override { to.flush(); }

    private:
        juce::OutputStream& to;
        juce::MemoryBlock header;
        juce::int64 position = 0;
    };

    // Keeps the first bytes written, counts the rest: enough to let a writer produce its
    // final header without the data behind it.
    class headerstream : public juce::OutputStream
    {
    public:
        explicit headerstream (juce::MemoryBlock& keep) : kept (keep) {}

        bool write (const void* data, size_t size) override
        {
            // A write across the limit is kept in part: at position 4000, 200 bytes store 96 and
            // still advance the position to 4200. After a seek back, new bytes replace the stored
            // ones, which is how the final header gets in.
            if (position < keepsize)
            {
                const auto n = (size_t) std::min<juce::int64> ((juce::int64) size, keepsize - position);
                if (kept.getSize() < (size_t) (position + (juce::int64) n))
                    kept.setSize ((size_t) (position + (juce::int64) n), true);
                kept.copyFrom (data, (int) position, n);
            }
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

    // Takes time in proportion to `frames`, but memory for one chunk of silence only. Returns an
    // empty block if the format refuses the settings.
    juce::MemoryBlock finalheader (double rate, int channels, int bits, juce::int64 frames)
    {
        juce::MemoryBlock kept;
        juce::int64 headersize = 0;
        {
            auto* counter = new headerstream (kept);
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (counter, rate, (unsigned int) channels, bits, {}, 0));
            if (writer == nullptr)
            {
                delete counter;
                return {};
            }
            // The writer has put out its provisional header by now and no audio, so the position
            // is the header's length.
            headersize = counter->getPosition();

            constexpr int chunk = 65536;
            std::vector<int> zeros ((size_t) chunk, 0);
            // All channels share one silent buffer; the extra null entry ends the list, as the
            // writer expects.
            std::vector<const int*> pointers ((size_t) channels + 1, zeros.data());
            pointers.back() = nullptr;
            for (juce::int64 done = 0; done < frames; done += chunk)
                writer->write (pointers.data(), (int) std::min<juce::int64> (chunk, frames - done));
        }
        // The writer must be gone by this point, since its destructor writes the final header into
        // `kept`. The cut removes the silence stored behind it.
        kept.setSize ((size_t) headersize);
        return kept;
    }
}

std::unique_ptr<juce::AudioFormatWriter> createwavwriter (destination& to, double rate, int channels, int bits, juce::int64 frames)
{
    auto header = to.seekable() ? juce::MemoryBlock() : finalheader (rate, channels, bits, frames);
    auto* stream = new forwardingstream (to.stream(), std::move (header));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, rate, (unsigned int) channels, bits, {}, 0));
    // A writer that was created owns the stream; without one it must be deleted here. The
    // destination itself is not owned and has to outlive the writer.
    if (writer == nullptr)
        delete stream;
    return writer;
}
