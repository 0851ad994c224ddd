// A JACK client that looks like what PipeWire's JACK shows for a sound card or a virtual sink:
// playback ports, monitor ports that carry back what the playback ports are given (PipeWire
// names them "monitor_FL", "monitor_FR"), and, for a card, capture ports playing a 60 Hz tone.
// All of them are physical, as PipeWire marks a device's ports.
// Usage: okavel_fakesink CLIENT [--capture] [--monitors-by-alias]
//   --monitors-by-alias names the monitor ports "FL-return"/"FR-return" and gives each the
//   alias "CLIENT:monitor_FL"/"CLIENT:monitor_FR", so only the alias says what they are.
// Prints "ready" once active; runs until SIGTERM or SIGINT.
#include <jack/jack.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
    constexpr int channels = 2;
    const char* const sides[channels] = { "FL", "FR" };

    struct sink
    {
        jack_port_t* playback[channels] {};
        jack_port_t* monitor[channels] {};
        jack_port_t* capture[channels] {};
        bool hascapture = false;
        double phase = 0.0, step = 0.0;
    };

    int process (jack_nframes_t count, void* arg)
    {
        auto& s = *static_cast<sink*> (arg);
        for (int c = 0; c < channels; ++c)
        {
            const auto* played = static_cast<const float*> (jack_port_get_buffer (s.playback[c], count));
            std::memcpy (jack_port_get_buffer (s.monitor[c], count), played, sizeof (float) * count);
        }
        if (s.hascapture)
        {
            float* out[channels];
            for (int c = 0; c < channels; ++c)
                out[c] = static_cast<float*> (jack_port_get_buffer (s.capture[c], count));
            for (jack_nframes_t i = 0; i < count; ++i)
            {
                const auto x = (float) (0.25 * std::sin (s.phase));
                s.phase = std::fmod (s.phase + s.step, 2.0 * M_PI);
                for (int c = 0; c < channels; ++c)
                    out[c][i] = x;
            }
        }
        return 0;
    }

    jack_port_t* add (jack_client_t* client, const std::string& name, unsigned long direction)
    {
        auto* port = jack_port_register (client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, direction | JackPortIsPhysical | JackPortIsTerminal, 0);
        if (port == nullptr)
            std::fprintf (stderr, "okavel_fakesink: cannot register %s\n", name.c_str());
        return port;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: okavel_fakesink CLIENT [--capture] [--monitors-by-alias]\n");
        return 2;
    }
    const std::string name = argv[1];
    bool byalias = false;
    sink s;
    for (int i = 2; i < argc; ++i)
    {
        s.hascapture = s.hascapture || std::strcmp (argv[i], "--capture") == 0;
        byalias = byalias || std::strcmp (argv[i], "--monitors-by-alias") == 0;
    }

    // Blocked before JACK starts its threads, so that only the wait below takes them.
    sigset_t stop;
    sigemptyset (&stop);
    sigaddset (&stop, SIGTERM);
    sigaddset (&stop, SIGINT);
    sigprocmask (SIG_BLOCK, &stop, nullptr);

    jack_status_t status {};
    auto* client = jack_client_open (name.c_str(), JackNoStartServer, &status);
    if (client == nullptr)
    {
        std::fprintf (stderr, "okavel_fakesink: no JACK server (status 0x%x)\n", (unsigned) status);
        return 1;
    }
    s.step = 2.0 * M_PI * 60.0 / jack_get_sample_rate (client);
    for (int c = 0; c < channels; ++c)
    {
        const std::string side = sides[c];
        s.playback[c] = add (client, "playback_" + side, JackPortIsInput);
        s.monitor[c] = add (client, byalias ? side + "-return" : "monitor_" + side, JackPortIsOutput);
        if (s.hascapture)
            s.capture[c] = add (client, "capture_" + side, JackPortIsOutput);
        if (s.playback[c] == nullptr || s.monitor[c] == nullptr || (s.hascapture && s.capture[c] == nullptr))
            return 1;
        if (byalias && jack_port_set_alias (s.monitor[c], (name + ":monitor_" + side).c_str()) != 0)
        {
            std::fprintf (stderr, "okavel_fakesink: cannot set an alias\n");
            return 1;
        }
    }
    jack_set_process_callback (client, process, &s);
    if (jack_activate (client) != 0)
    {
        std::fprintf (stderr, "okavel_fakesink: cannot activate\n");
        return 1;
    }
    std::printf ("ready\n");
    std::fflush (stdout);

    int received = 0;
    sigwait (&stop, &received);
    jack_client_close (client);
    return 0;
}
