-- Drives one headless Ardour session for the plug-in test, through
-- Ardour's Lua interpreter and its hidden "None (Dummy)" audio backend:
--
--   ardour7-lua session.lua create|load FOLDER NAME PLAN REPORT
--
-- "create" makes a new 48 kHz session in FOLDER, "load" opens the one that is
-- there. Then the commands of the PLAN file run in order, one a line, their
-- fields separated by tabs:
--
--   take FRAMES        add the stereo track "Take" holding a silent stereo
--                      region of FRAMES frames from the session start (the
--                      test points its sources at its own file afterwards)
--   insert NAME        insert the VST 3 plug-in NAME first on the track
--   describe           report every parameter of the plug-in
--   set LABEL VALUE    set the parameter of that label (Ardour's value, 0..1)
--   values             report the value of every parameter
--   bounce NAME        render the take through the track's processors, up to
--                      its outputs, and report the files of the new region
--   save               save the session with the plug-in's state
--
-- Every answer goes to the REPORT file, a line per fact, fields separated by
-- tabs; "done" as the last line says that the whole plan ran.

local mode, folder, name, planFile, reportFile = arg[1], arg[2], arg[3], arg[4], arg[5]
assert (mode == "create" or mode == "load", "usage: session.lua create|load FOLDER NAME PLAN REPORT")

local report = assert (io.open (reportFile, "w"))

local function answer (...)
	report:write (table.concat ({ ... }, "\t"), "\n")
	report:flush ()
end

local function split (line)
	local fields = {}
	for field in string.gmatch (line, "[^\t]+") do
		fields[#fields + 1] = field
	end
	return fields
end

assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy audio backend")

if mode == "create" then
	assert (create_session (folder, name, 48000), "could not create the session")
else
	assert (load_session (folder, name), "could not load the session")
end

local function takeTrack ()
	local route = Session:route_by_name ("Take")
	assert (not route:isnil (), "the session has no track named Take")
	return route:to_track ()
end

local function thePlugin ()
	local insert = takeTrack ():nth_plugin (0)
	assert (not insert:isnil (), "the track holds no plug-in")
	return insert, insert:to_insert ():plugin (0)
end

local function parameterLabelled (label)
	local _, plugin = thePlugin ()
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_label (i) == label then
			return i
		end
	end
	error ("the plug-in has no parameter labelled " .. label)
end

local commands = {}

function commands.take (frames)
	local tracks = Session:new_audio_track (2, 2, nil, 1, "Take", -1, ARDOUR.TrackMode.Normal, true)
	local track = tracks:front ()
	-- An empty playlist bounces to silence: a region whose sources are
	-- plain files that the session file names.
	local region = track:bounce_range (0, tonumber (frames), ARDOUR.InterThreadInfo (), track:main_outs (), false, "take")
	assert (not region:isnil (), "no take")
	local audio = region:to_audioregion ()
	audio:set_fade_in_active (false)
	audio:set_fade_out_active (false)
	track:playlist ():add_region (region, Temporal.timepos_t (0), 1, false, 0, 0, false)
end

function commands.insert (pluginName)
	local processor = ARDOUR.LuaAPI.new_plugin (Session, pluginName, ARDOUR.PluginType.VST3, "")
	assert (not processor:isnil (), "Ardour does not know the VST 3 plug-in " .. pluginName)
	assert (takeTrack ():add_processor_by_index (processor, 0, nil, true) == 0, "could not insert " .. pluginName)
end

function commands.describe ()
	local _, plugin = thePlugin ()
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (i) and plugin:parameter_is_input (i) then
			local _, t = plugin:get_parameter_descriptor (i, ARDOUR.ParameterDescriptor ())
			local d = t[2]
			local choices = {}
			for label, value in pairs (ARDOUR.LuaAPI.desc_scale_points (d)) do
				choices[#choices + 1] = label .. "=" .. value
			end
			table.sort (choices)
			answer ("parameter", plugin:parameter_label (i), d.lower, d.upper, d.normal,
			        tostring (d.toggled), tostring (d.integer_step), tostring (d.enumeration),
			        table.concat (choices, ";"))
		end
	end
end

function commands.set (label, value)
	local insert = thePlugin ()
	assert (ARDOUR.LuaAPI.set_processor_param (insert, parameterLabelled (label), tonumber (value)),
	        "could not set " .. label)
end

function commands.values ()
	local insert, plugin = thePlugin ()
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (i) and plugin:parameter_is_input (i) then
			answer ("value", plugin:parameter_label (i), string.format ("%.9g", ARDOUR.LuaAPI.get_processor_param (insert, i, true)))
		end
	end
end

function commands.bounce (regionName)
	-- Ardour hands values that were just set to the plug-in in its next
	-- process cycle, and a bounce prepares the plug-in before its first
	-- block. Let the engine run a few cycles first, as it does while a person
	-- turns a knob and then bounces.
	local enough = AudioEngine:processed_samples () + 3 * Session:get_block_size ()
	local waited = 0
	while AudioEngine:processed_samples () < enough do
		assert (waited < 10, "the engine does not run")
		sleep (0.01)
		waited = waited + 0.01
	end
	local track = takeTrack ()
	local take = nil
	for region in track:playlist ():region_list ():iter () do
		take = region
	end
	assert (take, "the track holds no take")
	local region = track:bounce_range (take:position ():samples (), (take:position () + take:length ()):samples (),
	                                   ARDOUR.InterThreadInfo (), track:main_outs (), false, regionName)
	assert (not region:isnil (), "the bounce made no region")
	local files = {}
	for i = 0, region:to_audioregion ():n_channels () - 1 do
		files[#files + 1] = region:source (i):to_filesource ():path ()
	end
	answer ("bounce", regionName, table.unpack (files))
end

function commands.save ()
	assert (Session:save_state ("", false, false, false, false, false) == 0, "could not save the session")
end

for line in io.lines (planFile) do
	local fields = split (line)
	if #fields > 0 then
		local command = assert (commands[fields[1]], "unknown command " .. fields[1])
		command (table.unpack (fields, 2))
	end
end

answer ("done")
report:close ()
close_session ()
