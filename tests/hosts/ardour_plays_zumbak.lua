-- Run by ardour-plays-zumbak.sh inside Ardour's Lua session tool: a new
-- session on the dummy audio backend, one MIDI track with the installed
-- Zumbak VST3 as its instrument and the transport rolling. Ardour must list
-- Zumbak's factory presets (the installed .vstpreset files); with its empty
-- patterns the track stays silent, with the preset "Warehouse Floor" loaded
-- it plays that pattern with no note sent, and with "Init" loaded again it
-- falls silent. Then a bass drum, snare and toms are sent to the plug-in
-- every tenth of a second, and the track's audio must rise. The meter's
-- audio channels are read, not its MIDI channel, which shows the notes sent
-- rather than what the plug-in plays. The last line says PASS or FAIL.

local function fail(why)
  print("FAIL: " .. why)
  return false
end

local function run(session_dir)
  local backend = AudioEngine:set_backend("None (Dummy)", "", "")
  if not backend then return fail("no dummy audio backend") end
  backend:set_device_name("Silence")
  if AudioEngine:start(false) ~= 0 then return fail("the audio engine did not start") end

  Session = create_session(session_dir, "zumbak", 48000)
  if not Session then return fail("no session in " .. session_dir) end

  local info = ARDOUR.LuaAPI.new_plugin_info("Zumbak", ARDOUR.PluginType.VST3)
  if info:isnil() then return fail("Ardour does not list the Zumbak VST3") end
  local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
    ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, nil, nil, 1, "Zumbak",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
  if tracks:size() ~= 1 then return fail("no MIDI track") end
  local route = tracks:front():to_route()
  local insert = route:nth_plugin(0):to_insert()
  if insert:isnil() or insert:name() ~= "Zumbak" then return fail("Zumbak is not on the track") end
  print("Track '" .. route:name() .. "' plays " .. insert:name())

  -- The track's meter shows its MIDI input first (channel 0, note activity
  -- from 0 to 1), then the two audio channels in dBFS, falling back slowly
  -- after each peak. The audio level, as a linear peak:
  local function audio_level()
    local level = 0.0
    for channel = 1, 2 do
      local db = route:peak_meter():meter_level(channel, ARDOUR.MeterType.MeterPeak)
      level = math.max(level, 10 ^ (db / 20))
    end
    return level
  end
  local function peak_for(tenths, each)
    local peak = 0.0
    for k = 1, tenths do
      if each then each(k) end
      ARDOUR.LuaAPI.usleep(100000)
      peak = math.max(peak, audio_level())
    end
    return peak
  end
  -- Whether the level only falls for that long: nothing new is heard.
  local function only_falls(tenths)
    local last = audio_level()
    for _ = 1, tenths do
      ARDOUR.LuaAPI.usleep(100000)
      local now = audio_level()
      if now > last * 1.001 then return false end
      last = now
    end
    return true
  end

  -- The factory presets as Ardour lists them for the plug-in.
  local labels = {}
  for preset in info:get_presets(false):iter() do table.insert(labels, preset.label) end
  print(string.format("Presets: %d listed: %s", #labels, table.concat(labels, ", ")))
  local plugin = insert:plugin(0)
  local function load(label)
    local preset = plugin:preset_by_label(label)
    if not preset then return false end
    return plugin:load_preset(preset)
  end
  if #labels < 25 then return fail("Ardour lists " .. #labels .. " presets for Zumbak") end

  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  local quiet = peak_for(5)
  if quiet > 0.0001 then return fail("sound before any preset or note") end

  if not load("Warehouse Floor") then return fail("the preset Warehouse Floor did not load") end
  local pattern = peak_for(20)
  if not load("Init") then return fail("the preset Init did not load") end
  ARDOUR.LuaAPI.usleep(1000000)  -- the last hits ring out
  local silent = only_falls(10)
  print(string.format("Preset Warehouse Floor: peak %.6f with no note sent; Init: %s", pattern,
                      silent and "nothing new heard" or "still playing"))
  if pattern < 0.01 then return fail("the preset's pattern was not heard") end
  if not silent then return fail("sound with the Init preset") end

  local parser = ARDOUR.RawMidiParser()
  local notes = {36, 38, 41, 45}  -- bass drum, snare, low tom, mid tom
  local heard = peak_for(30, function(k)
    for _, byte in ipairs({0x90, notes[k % #notes + 1], 127}) do
      if parser:process_byte(byte) then
        insert:write_immediate_event(Evoral.EventType.MIDI_EVENT, parser:buffer_size(),
                                     parser:midi_buffer())
      end
    end
  end)
  local rolled = Session:transport_sample()
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  print(string.format("Rolled %d samples; peak before the notes %.6f, with them %.6f",
                      rolled, quiet, heard))

  if rolled <= 0 then return fail("the transport did not roll") end
  if heard < 0.01 then return fail("the notes were not heard") end
  return true
end

local ok = run(os.getenv("ZUMBAK_ARDOUR_SESSION"))
if Session then close_session() end
if ok then print("PASS") end
