-- Run by ardour-plays-zumbak.sh inside Ardour's Lua session tool: a new
-- session on the dummy audio backend, one MIDI track with the installed
-- Zumbak VST3 as its instrument, the transport rolling, a bass drum, snare
-- and toms sent to the plug-in every tenth of a second. The track's peak
-- meter must stay at zero before the first note and rise once the notes
-- play. The last line says PASS or FAIL.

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

  local function peak_for(tenths, each)
    local peak = 0.0
    for k = 1, tenths do
      if each then each(k) end
      ARDOUR.LuaAPI.usleep(100000)
      for channel = 0, 1 do
        peak = math.max(peak, route:peak_meter():meter_level(channel, ARDOUR.MeterType.MeterPeak))
      end
    end
    return peak
  end

  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  local quiet = peak_for(5)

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
  if quiet > 0.0001 then return fail("sound before any note") end
  if heard < 0.01 then return fail("the notes were not heard") end
  return true
end

local ok = run(os.getenv("ZUMBAK_ARDOUR_SESSION"))
if Session then close_session() end
if ok then print("PASS") end
