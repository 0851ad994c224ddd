-- Prints the input controls Ardour has for the plug-in on the track "LV2" of the session
-- "okavel" in $SESSION_DIR, one line each ("control: NAME"), and saves the snapshot
-- "controls", whose controllables the test reads too.
local dir = os.getenv ("SESSION_DIR")
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_buffer_size (512)
assert (load_session (dir, "okavel"), "cannot open the session")
local plugin = Session:route_by_name ("LV2"):nth_plugin (0):to_insert ():plugin (0)
for i = 0, plugin:parameter_count () - 1 do
	if plugin:parameter_is_input (i) and plugin:parameter_is_control (i) then
		print ("control: " .. plugin:parameter_label (i))
	end
end
Session:save_state ("controls", false, false, false, false, false)
close_session ()
