// A JACK client that plays a generated kick pattern into another client's audio inputs and
// records its audio outputs: the audio side of testing the plug-in inside jalv.
// Usage: okavel_jackrig CLIENT SECONDS OUT.raw  (32-bit float, interleaved stereo)
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
    constexpr int channels = 2;

    // Shared by main and the JACK callback. Main fills in everything before activation; then the
    // callback alone writes recorded, position and played until the client is deactivated.
    struct rig
    {
        // Directions are the reverse of the target's: play holds this client's output ports,
        // record its input ports.
        jack_port_t* play[channels] {};
        jack_port_t* record[channels] {};
        std::vector<float> recorded;
        size_t frames = 0;
        size_t position = 0;
        // Main sets connected to start the recording; the callback sets done to end it.
        std::atomic<bool> connected { false };
        std::atomic<bool> done { false };
        double rate = 48000.0;
        long long played = 0;
    };

    // A decaying 60 Hz burst twice a second: enough to open the envelope follower every time.
    float kick (long long n, double rate)
    {
        // Time restarts every half second: at 48000 Hz, frame 24000 gives t = 0 again. Half a
        // second holds 30 whole cycles of 60 Hz, so the sine wraps without a jump in phase.
        const double t = std::fmod ((double) n / rate, 0.5);
        return (float) (0.8 * std::exp (-t * 12.0) * std::sin (2.0 * M_PI * 60.0 * t));
    }

    // Runs on JACK's real-time thread, so it neither allocates nor waits; recorded must have its
    // full size beforehand.
    int process (jack_nframes_t count, void* arg)
    {
        auto& r = *static_cast<rig*> (arg);
        float* out[channels];
        const float* in[channels];
        for (int c = 0; c < channels; ++c)
        {
            out[c] = static_cast<float*> (jack_port_get_buffer (r.play[c], count));
            in[c] = static_cast<const float*> (jack_port_get_buffer (r.record[c], count));
        }
        // The kicks play in every callback, also before and after recording, so the recording may
        // start anywhere in the pattern.
        for (jack_nframes_t i = 0; i < count; ++i)
        {
            const float x = kick (r.played++, r.rate);
            for (int c = 0; c < channels; ++c)
                out[c][i] = x;
        }
        if (! r.connected.load() || r.done.load())
            return 0;
        // The last block is cut at the requested length: with 48000 frames and blocks of 1024, the
        // 47th adds only 896. Frame 5 of the second channel lands at index 11.
        for (jack_nframes_t i = 0; i < count && r.position < r.frames; ++i, ++r.position)
            for (int c = 0; c < channels; ++c)
                r.recorded[r.position * channels + (size_t) c] = in[c][i];
        // Set after the last sample is stored, so main sees a complete recording once it reads
        // true.
        if (r.position >= r.frames)
            r.done = true;
        return 0;
    }

    // Returns the full names of the client's audio ports, or an empty list when none match. JACK
    // reads the pattern as a regular expression; the anchor and colon keep a target "a" from
    // matching "ba:" or "ab:".
    std::vector<std::string> portsof (jack_client_t* client, const std::string& target, unsigned long flags)
    {
        std::vector<std::string> names;
        if (const char** ports = jack_get_ports (client, ("^" + target + ":").c_str(), JACK_DEFAULT_AUDIO_TYPE, flags))
        {
            for (int i = 0; ports[i] != nullptr; ++i)
                names.emplace_back (ports[i]);
            jack_free (ports);
        }
        return names;
    }
}

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: okavel_jackrig CLIENT SECONDS OUT.raw\n");
        return 2;
    }
    const std::string target = argv[1];
    jack_status_t status {};
    // JackNoStartServer makes this fail when no server is running instead of launching one.
    jack_client_t* client = jack_client_open ("okavel_rig", JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "okavel_jackrig: no JACK server (status %d)\n", (int) status);
        return 1;
    }
    rig r;
    r.rate = jack_get_sample_rate (client);
    // 2.5 seconds at 48000 Hz make 120000 frames, hence 240000 floats in recorded.
    r.frames = (size_t) (std::atof (argv[2]) * r.rate);
    r.recorded.assign (r.frames * channels, 0.0f);
    for (int c = 0; c < channels; ++c)
    {
        r.play[c] = jack_port_register (client, ("play_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        r.record[c] = jack_port_register (client, ("record_" + std::to_string (c + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    }
    // The callback must be set before activation, and activation must precede the connections
    // below, since JACK connects only ports of active clients.
    jack_set_process_callback (client, process, &r);
    jack_activate (client);

    // Wait for the target's ports (a plug-in host takes a moment to start), then connect.
    std::vector<std::string> inputs, outputs;
    // Up to 300 tries, 100 ms apart, allow the target about 30 seconds to show two ports each way.
    for (int attempt = 0; attempt < 300 && (inputs.size() < channels || outputs.size() < channels); ++attempt)
    {
        inputs = portsof (client, target, JackPortIsInput);
        outputs = portsof (client, target, JackPortIsOutput);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
    }
    if (inputs.size() < channels || outputs.size() < channels)
    {
        std::fprintf (stderr, "okavel_jackrig: %s has no stereo audio ports\n", target.c_str());
        return 1;
    }
    for (int c = 0; c < channels; ++c)
    {
        // jack_connect takes the source first: our output feeds the target's input, then the
        // target's output feeds our input.
        jack_connect (client, jack_port_name (r.play[c]), inputs[(size_t) c].c_str());
        jack_connect (client, outputs[(size_t) c].c_str(), jack_port_name (r.record[c]));
    }
    // Let the connections settle before recording.
    std::this_thread::sleep_for (std::chrono::milliseconds (300));
    r.connected = true;
    while (! r.done.load())
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    // No callback runs after this, so r can be read below without sharing it.
    jack_deactivate (client);
    jack_client_close (client);

    FILE* out = std::fopen (argv[3], "wb");
    // Only samples are written, with no header: a reader must know the rate and channel count.
    if (out == nullptr || std::fwrite (r.recorded.data(), sizeof (float), r.recorded.size(), out) != r.recorded.size())
    {
        std::fprintf (stderr, "okavel_jackrig: cannot write %s\n", argv[3]);
        return 1;
    }
    std::fclose (out);
    return 0;
}
