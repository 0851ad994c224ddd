-- Prints the input controls Ardour has for the plug-in on the track "LV2" of the session
-- "okavel" in $SESSION_DIR, one line each ("control: NAME"), and saves the snapshot
-- "controls", whose controllables the test reads too; then sets Frequency to 30 Hz through
-- Ardour and saves the snapshot "freq30".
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
-- Frequency set to 30 Hz through Ardour, on its port, then saved as the snapshot "freq30".
-- (set_processor_param counts the control ports, outputs included.)
local processor = Session:route_by_name ("LV2"):nth_plugin (0)
local control = 0
for i = 0, plugin:parameter_count () - 1 do
	if plugin:parameter_is_control (i) then
		if plugin:parameter_is_input (i) and plugin:parameter_label (i) == "Frequency" then
			assert (ARDOUR.LuaAPI.set_processor_param (processor, control, 30), "cannot set Frequency")
		end
		control = control + 1
	end
end
ARDOUR.LuaAPI.usleep (1000000)
Session:save_state ("freq30", false, false, false, false, false)
close_session ()
