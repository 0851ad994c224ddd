-- Opens the saved session "okavel" in $SESSION_DIR again and saves it under new snapshot
-- names: "reopened" and, one per track with the other muted, "reopened-only-LV2/VST3".
local dir = os.getenv ("SESSION_DIR")
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_buffer_size (512)
assert (load_session (dir, "okavel"), "cannot open the session")
ARDOUR.LuaAPI.usleep (1000000)
Session:save_state ("reopened", false, false, false, false, false)
local names = { "LV2", "VST3" }
for _, solo in ipairs (names) do
	for _, name in ipairs (names) do
		Session:route_by_name (name):mute_control ():set_value (name == solo and 0 or 1, PBD.GroupControlDisposition.NoGroup)
	end
	ARDOUR.LuaAPI.usleep (200000)
	Session:save_state ("reopened-only-" .. solo, false, false, false, false, false)
end
close_session ()
