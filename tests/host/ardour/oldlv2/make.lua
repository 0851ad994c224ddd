-- How the fixture session in this folder was made, with the LV2 bundle as it was before its
-- parameters became control ports: one stereo track "LV2" records a second of the Dummy
-- backend's sine sweep and gets Okavel's LV2; the snapshot "okavel" is saved. Its stored
-- state was then replaced (ardoursupport.py inject) and the recording cut out: the test
-- writes the input again.
local dir = os.getenv ("SESSION_DIR")
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Sine Sweep Swell")
backend:set_buffer_size (512)
assert (create_session (dir, "okavel", 48000), "cannot create the session")
local tracks = Session:new_audio_track (2, 2, nil, 1, "LV2", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
for t in tracks:iter () do
	t:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
end
Session:maybe_enable_record (false)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (1000000)
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (1000000)
for t in tracks:iter () do
	t:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
	for r in t:playlist ():region_list ():iter () do
		local region = r:to_audioregion ()
		region:set_fade_in_active (false)
		region:set_fade_out_active (false)
	end
end
local lv2 = ARDOUR.LuaAPI.new_plugin (Session, "https://okavel.audio/lv2/okavel", ARDOUR.PluginType.LV2, "")
assert (not lv2:isnil (), "the LV2 plug-in did not load")
Session:route_by_name ("LV2"):add_processor_by_index (lv2, 0, nil, true)
ARDOUR.LuaAPI.usleep (500000)
Session:save_state ("", false, false, false, false, false)
close_session ()
