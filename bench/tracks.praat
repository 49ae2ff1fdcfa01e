# Praat's side of the F0 and formant benchmarks: reads the file and runs one analysis with the
# settings our side uses. "read" only reads; "pitch" and "formant" analyse; "pitch-table" and
# "formant-table" also print one line per frame (time, F0 or 0 when unvoiced; time, F1, F2, F3).
form Tracks
  sentence file
  sentence what
endform
sound = Read from file: file$
if what$ = "pitch" or what$ = "pitch-table"
  pitch = To Pitch (ac): 0.01, 75, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, 450
  if what$ = "pitch-table"
    n = Get number of frames
    for i to n
      t = Get time from frame number: i
      f = Get value in frame: i, "Hertz"
      if f = undefined
        f = 0
      endif
      appendInfoLine: fixed$(t, 6), tab$, f
    endfor
  endif
elsif what$ = "formant" or what$ = "formant-table"
  formant = To Formant (burg): 0.005, 5, 5500, 0.025, 50
  if what$ = "formant-table"
    n = Get number of frames
    for i to n
      t = Get time from frame number: i
      line$ = fixed$(t, 6)
      for k to 3
        f = Get value at time: k, t, "hertz", "linear"
        if f = undefined
          f = 0
        endif
        line$ = line$ + tab$ + string$(f)
      endfor
      appendInfoLine: line$
    endfor
  endif
endif
