-- Builds the test session in $SESSION_DIR on Ardour's Dummy backend: two stereo tracks
-- record three seconds of the backend's swelling sine sweep, then "LV2" gets Okavel's LV2
-- (its state is replaced afterwards) and "VST3" gets the VST3 with Program 5 and
-- non-default parameters. Saves the snapshot "okavel" and one per track with the other
-- track muted ("only-LV2", "only-VST3").
local dir = os.getenv ("SESSION_DIR")
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Sine Sweep Swell")
backend:set_buffer_size (512)
assert (create_session (dir, "okavel", 48000), "cannot create the session")

local tracks = Session:new_audio_track (2, 2, nil, 2, "T", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local names = { "LV2", "VST3" }
local i = 1
for t in tracks:iter () do
	t:set_name (names[i])
	i = i + 1
	t:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
end
Session:maybe_enable_record (false)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (3000000)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (1000000)
for t in tracks:iter () do
	t:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
	assert (t:playlist ():region_list ():size () == 1, "nothing recorded on " .. t:name ())
	-- No fades: the plug-in hears exactly the recorded file.
	for r in t:playlist ():region_list ():iter () do
		local region = r:to_audioregion ()
		region:set_fade_in_active (false)
		region:set_fade_out_active (false)
	end
end

local lv2 = ARDOUR.LuaAPI.new_plugin (Session, "https://okavel.audio/lv2/okavel", ARDOUR.PluginType.LV2, "")
assert (not lv2:isnil (), "the LV2 plug-in did not load")
Session:route_by_name ("LV2"):add_processor_by_index (lv2, 0, nil, true)

local vst3 = ARDOUR.LuaAPI.new_plugin (Session, "Okavel", ARDOUR.PluginType.VST3, "")
assert (not vst3:isnil (), "the VST3 plug-in did not load")
Session:route_by_name ("VST3"):add_processor_by_index (vst3, 0, nil, true)
local plugin = vst3:to_insert ():plugin (0)
assert (plugin:load_preset (plugin:preset_by_label ("Program 5")), "Program 5 did not load")
-- Let the program change settle before the parameters move (they are written into Program 5).
ARDOUR.LuaAPI.usleep (1500000)
local values = { 0.25, 0.3, 0.4, 0.6, 0.5, 0, 0.7, 0.9 }
for index, value in ipairs (values) do
	ARDOUR.LuaAPI.set_processor_param (vst3, index - 1, value)
end
ARDOUR.LuaAPI.usleep (1000000)

Session:save_state ("", false, false, false, false, false)
for _, solo in ipairs (names) do
	for _, name in ipairs (names) do
		Session:route_by_name (name):mute_control ():set_value (name == solo and 0 or 1, PBD.GroupControlDisposition.NoGroup)
	end
	ARDOUR.LuaAPI.usleep (200000)
	Session:save_state ("only-" .. solo, false, false, false, false, false)
end
close_session ()
