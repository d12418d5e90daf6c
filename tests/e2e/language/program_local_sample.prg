' LOCAL SMPL keeps a subroutine's sample changes to itself; GLOBAL SMPL makes them global again.
wfcreate u 10
series x = @trend
call keeps_its_sample
= @sum(x)
call gives_back
= @sum(x)
call refuses_page_commands
subroutine keeps_its_sample
  local smpl
  smpl 1 3
  = @sum(x)
endsub
subroutine gives_back
  local smpl
  smpl 1 3
  global smpl
  smpl 1 4
endsub
subroutine refuses_page_commands
  local smpl
  pagecreate u 5
endsub
