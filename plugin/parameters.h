#pragma once

#include <array>
#include <juce_audio_processors/juce_audio_processors.h>

#include "linearsmoother.h"

constexpr int potcount = 7;

// Pot indexes; this order indexes every per-pot array.
enum potindex { potfreq, potthreshold, potattack, potrelease, potlowpass, potdry, potwet };

// One complete set of pot values: the current values and each program.
struct pluginpreset
{
    juce::String name;
    std::array<float, potcount> values { 0.58f, 0.02f, 0.17f, 0.18f, 0.0f, 1.0f, 0.18f };
};

struct pot
{
    juce::String name;
    juce::String id;
    float minimumvalue = 0.0f;
    float maximumvalue = 1.0f;
    float defaultvalue = 0.0f;
    linearsmoother smooth;
    float smoothtime = 0.0f;

    float normalise (float realvalue) const { return (realvalue - minimumvalue) / (maximumvalue - minimumvalue); }
    float denormalise (float v) const { return v * (maximumvalue - minimumvalue) + minimumvalue; }
};

struct pluginparams
{
    std::array<pot, potcount> pots;
    float monitor = 0.0f;
    linearsmoother monitorsmooth;
};

// Static description of one pot, in pot order.
struct potdescription
{
    const char* id;
    const char* name;
    float smoothtime;
};

inline constexpr std::array<potdescription, potcount> potdescriptions { {
    { "freq", "Frequency", 0.001f },
    { "threshold", "Threshold", 0.0f },
    { "attack", "Attack", 0.0f },
    { "release", "Release", 0.0f },
    { "lowpass", "Sidechain lowpass", 0.0f },
    { "dry", "Dry", 0.001f },
    { "wet", "Wet", 0.01f },
} };

inline constexpr const char* monitorid = "monitor";
inline constexpr float monitorsmoothtime = 0.01f;

// Physical meaning of the normalised values, shared by the engine and the text functions.
namespace curves
{
    double frequencyhz (float v);
    double thresholdgain (float v);
    double attackms (float v);
    double releasems (float v);
    double cutoffhz (float v);
}

// Value/text functions handed to the parameter objects (host display and text entry).
juce::String tofreq (float v, int maximumlength);
juce::String tothreshold (float v, int maximumlength);
juce::String toattack (float v, int maximumlength);
juce::String torelease (float v, int maximumlength);
juce::String tocutoff (float v, int maximumlength);
juce::String tonormalized (float v, int maximumlength);
juce::String tobool (bool b, int maximumlength);

float fromfreq (const juce::String& t);
float fromthreshold (const juce::String& t);
float fromattack (const juce::String& t);
float fromrelease (const juce::String& t);
float fromcutoff (const juce::String& t);
float fromnormalized (const juce::String& t);
bool frombool (const juce::String& t);

juce::AudioProcessorValueTreeState::ParameterLayout makeparameterlayout();
