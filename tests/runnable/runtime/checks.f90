! What the Fortran run-time tests share: one count of misses and the checks that report them.
module test_checks
  implicit none
  private
  public :: check, check_int, check_num, finish
  integer, parameter :: dp = kind(1.0d0)
  integer :: failures = 0

contains

  subroutine check(what, got, want)
    character(*), intent(in) :: what, got, want
    if (got /= want .or. len(got) /= len(want)) then
      failures = failures + 1
      print '(5A)', what, ': got [', got, '] want ', '['//want//']'
    end if
  end subroutine check

  subroutine check_int(what, got, want)
    character(*), intent(in) :: what
    integer, intent(in) :: got, want
    if (got /= want) then
      failures = failures + 1
      print '(A,A,I0,A,I0)', what, ': got ', got, ' want ', want
    end if
  end subroutine check_int

  subroutine check_num(what, got, want)
    character(*), intent(in) :: what
    real(dp), intent(in) :: got, want
    if (abs(got - want) > 1e-9_dp*max(1.0_dp, abs(want))) then
      failures = failures + 1
      print '(A,A,G0,A,G0)', what, ': got ', got, ' want ', want
    end if
  end subroutine check_num

  ! Ends the test: status 1 when any check missed.
  subroutine finish()
    if (failures > 0) then
      print '(I0,A)', failures, ' failures'
      error stop 1
    end if
    print '(A)', 'all cases pass'
  end subroutine finish
end module test_checks
