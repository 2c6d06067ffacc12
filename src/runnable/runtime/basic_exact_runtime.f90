! basic_exact_runtime: the run-time of a program translated with --exact, whose singles and
! doubles are the interpreter's own (type(basic_single), type(basic_double) of module
! basic_exact). It is module basic_runtime with every procedure that takes or gives a single
! or a double also taking or giving these types, under the same names, so that the program
! reads as the one without --exact. Numbers are read (literals, DATA, INPUT, VAL) and shown
! (PRINT, STR$, PRINT USING) by the interpreter's rules on its own bytes; the messages of
! the arithmetic ("Overflow", "Division by zero") go to the screen as the others do, or to
! the program's trap.
module basic_exact_runtime
  use basic_runtime, native_sqr => rt_sqr, native_log => rt_log, native_exp => rt_exp, &
                     native_val => rt_val, native_val_dbl => rt_val_dbl, &
                     native_str_val => rt_str_val, native_put_val => rt_put_val, &
                     native_field_num => rt_field_num, native_read_num => rt_read_num, &
                     native_for => rt_for, native_for_step => rt_for_step, &
                     native_for_again => rt_for_again, native_idiv_sng => rt_idiv_sng, &
                     native_mod_sng => rt_mod_sng, native_rnd => bf_rnd, &
                     native_randomize => bf_randomize, native_mks => bf_mks, &
                     native_mkd => bf_mkd, native_cvs => rt_cvs, native_cvd => rt_cvd, &
                     native_hex => rt_hex, native_oct => rt_oct, native_timer => rt_timer, &
                     native_unsupported_n => rt_unsupported_n, native_input_num => rt_input_num
  use basic_exact
  ! basic_exact's functions under the names the program calls, each joining the run-time's
  ! generic of that name.
  use basic_exact, only: rt_str => bx_str, rt_int => bx_int, rt_fix => bx_fix, &
                         rt_sgn => bx_sgn, rt_exp => bx_exp
  use basic_errors, only: be_raise, be_text, be_pending, e_illegal_function_call
  use basic_format, only: bf_using
  implicit none
  private :: native_sqr, native_log, native_exp, native_val, native_val_dbl, native_str_val
  private :: native_put_val, native_field_num, native_read_num, native_for, native_for_step
  private :: native_for_again, native_idiv_sng, native_mod_sng, native_rnd, native_randomize
  private :: native_mks, native_mkd, native_cvs, native_cvd, native_hex, native_oct
  private :: native_timer, native_unsupported_n, native_input_num
  private :: be_raise, be_text, be_pending, e_illegal_function_call, bf_using
  private :: said, raised, single_of_real, put_s, put_d, using_s, using_d, kept_s, kept_d
  private :: valued, read_number, keep_bounds, past_end, swap_s, swap_d, set_s, set_d
  private :: cint_s, cint_d, ix_s, ix_d, pow_s, sqr_s, log_s, rnd_r, rnd_s
  private :: randomize_d, mks_s, mkd_d, hex_d, oct_d, write_s, write_d, nint_d, put_exact

  public :: rt_exact_start, rt_single_constant, rt_double_constant
  public :: rt_sqr, rt_log, rt_exp, rt_val, rt_val_dbl, rt_str_val, rt_put_val
  public :: rt_field_num, rt_read_num, rt_for, rt_for_step, rt_for_again
  public :: rt_idiv_sng, rt_mod_sng, bf_rnd, bf_randomize, bf_mks, bf_mkd, rt_cvs, rt_cvd
  public :: rt_hex, rt_oct, rt_timer, rt_unsupported_n, rt_input_num
  public :: abs, sin, cos, tan, atan, nint

  integer, parameter, private :: i4 = selected_int_kind(9), i8 = selected_int_kind(18)
  ! The largest single and its negative, as bytes.
  integer(i4), parameter, private :: largest_bits = -8388609_i4, least_bits = -1_i4

  ! The BASIC line that an error of the arithmetic names (CINT's "Overflow", SQR's "Illegal
  ! function call"); 0 outside such a call.
  integer, private :: error_line = 0
  ! Reading the program's literals: their Overflow has been said when the program started.
  logical, private :: quiet = .false.

  ! The bounds of each FOR kept by the loop stack, exactly; the stack itself is basic_runtime's.
  type(basic_double), allocatable, private :: for_limit(:), for_step_value(:)

  ! The run-time's generics taking these numbers too: basic_exact's operations where they do
  ! the call's job, this module's procedures where the call gives more (a BASIC line to name
  ! in an error) or a native number must be converted.
  interface rt_put_num
    module procedure put_s, put_d
  end interface
  interface rt_write_num
    module procedure write_s, write_d
  end interface
  interface rt_using_num
    module procedure using_s, using_d
  end interface
  interface rt_in_range
    module procedure kept_s, kept_d
  end interface
  interface rt_eq
    module procedure eq_ss, eq_dd
  end interface
  interface rt_set
    module procedure set_s, set_d
  end interface
  interface rt_swap
    module procedure swap_s, swap_d
  end interface
  interface rt_ix
    module procedure ix_s, ix_d
  end interface
  interface rt_cint
    module procedure cint_s, cint_d
  end interface
  interface rt_div
    module procedure div_ss, div_dd
  end interface
  interface rt_pow
    module procedure pow_si, pow_s
  end interface
  interface rt_sqr
    module procedure native_sqr, sqr_s
  end interface
  interface rt_log
    module procedure native_log, log_s
  end interface
  interface rt_exp
    module procedure native_exp
  end interface
  interface bf_rnd
    module procedure rnd_r, rnd_s
  end interface
  interface bf_randomize
    module procedure native_randomize, randomize_d
  end interface
  interface bf_mks
    module procedure mks_s
  end interface
  interface bf_mkd
    module procedure mkd_d
  end interface
  interface rt_hex
    module procedure hex_d
  end interface
  interface rt_oct
    module procedure oct_d
  end interface
  interface nint
    module procedure nint_d
  end interface

contains

  ! ---- start, messages, constants

  subroutine rt_exact_start()
    bx_warning => said
    bx_error => raised
    rt_put_other => put_exact
  end subroutine rt_exact_start

  subroutine said(text)
    character(*), intent(in) :: text
    if (.not. quiet) call rt_warning(text)
  end subroutine said

  subroutine raised(text)
    character(*), intent(in) :: text
    call be_raise(be_text(text), error_line)
  end subroutine raised

  function rt_single_constant(text) result(x)
    character(*), intent(in) :: text
    type(basic_single) :: x
    quiet = .true.
    x = bx_single_of_text(text)
    quiet = .false.
  end function rt_single_constant

  function rt_double_constant(text) result(x)
    character(*), intent(in) :: text
    type(basic_double) :: x
    quiet = .true.
    x = bx_double_of_text(text)
    quiet = .false.
  end function rt_double_constant

  ! A single of the native run-time (a clock, a random number, a quotient of integers) in
  ! the interpreter's format: all of them fit, apart from the largest value.
  function single_of_real(x) result(r)
    real(4), intent(in) :: x
    type(basic_single) :: r
    if (abs(x) >= 1.7014117e38) then
      r = bx_single_of_bits(merge(least_bits, largest_bits, x < 0))
    else
      r = bx_rnd(x)
    end if
  end function single_of_real

  ! ---- PRINT, PRINT USING, STR$

  subroutine put_s(x)
    type(basic_single), intent(in) :: x
    call rt_put_str(rt_str(x) // ' ')
  end subroutine put_s

  subroutine put_d(x)
    type(basic_double), intent(in) :: x
    call rt_put_str(rt_str(x) // ' ')
  end subroutine put_d

  ! An item of rt_print_line and rt_print_part.
  subroutine put_exact(item)
    class(*), intent(in) :: item
    select type (item)
    type is (basic_single)
      call put_s(item)
    type is (basic_double)
      call put_d(item)
    end select
  end subroutine put_exact

  subroutine write_s(x)
    type(basic_single), intent(in) :: x
    call rt_write_text(rt_str(x))
  end subroutine write_s

  subroutine write_d(x)
    type(basic_double), intent(in) :: x
    call rt_write_text(rt_str(x))
  end subroutine write_d

  subroutine using_s(x)
    type(basic_single), intent(in) :: x
    type(bf_using) :: u
    character(:), allocatable :: text
    text = ''
    call rt_using_lend(u)
    call bx_using(u, x, text)
    call rt_using_back(u, text)
  end subroutine using_s

  subroutine using_d(x)
    type(basic_double), intent(in) :: x
    type(bf_using) :: u
    character(:), allocatable :: text
    text = ''
    call rt_using_lend(u)
    call bx_using(u, x, text)
    call rt_using_back(u, text)
  end subroutine using_d

  ! rt_in_range holds a native number to the interpreter's range; the interpreter's own numbers
  ! are always in it.
  function kept_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_single) :: r
    r = x
  end function kept_s

  function kept_d(x) result(r)
    type(basic_double), intent(in) :: x
    type(basic_double) :: r
    r = x
  end function kept_d

  ! ---- reading: VAL, INPUT, READ

  ! VAL's number: a single or a double by its digits, given as a double.
  function valued(s, double) result(x)
    character(*), intent(in) :: s
    logical, intent(out) :: double
    type(basic_double) :: x
    x = read_number(s, native_val_dbl(s), double)
  end function valued

  ! A number's text read as the interpreter reads it; `native` is the run-time's reading of
  ! it, which for &H and &O (a whole number of 16 bits, exact) is the value.
  function read_number(text, native, double) result(x)
    character(*), intent(in) :: text
    real(8), intent(in) :: native
    logical, intent(out) :: double
    type(basic_double) :: x
    integer :: first
    first = verify(text, ' ')
    double = .false.
    if (first > 0) then
      if (text(first:first) == '&') then
        x = nint(native)
        return
      end if
    end if
    call bx_read(text, x, double)
  end function read_number

  function rt_val(s) result(r)
    character(*), intent(in) :: s
    type(basic_single) :: r
    logical :: double
    r = bx_csng(valued(s, double))
  end function rt_val

  function rt_val_dbl(s) result(r)
    character(*), intent(in) :: s
    type(basic_double) :: r
    logical :: double
    r = valued(s, double)
  end function rt_val_dbl

  function rt_str_val(s) result(r)
    character(*), intent(in) :: s
    character(:), allocatable :: r
    type(basic_double) :: x
    logical :: double
    x = valued(s, double)
    if (double) then
      r = rt_str(x)
    else
      r = rt_str(bx_csng(x))
    end if
  end function rt_str_val

  subroutine rt_put_val(s)
    character(*), intent(in) :: s
    call rt_put_str(rt_str_val(s) // ' ')
  end subroutine rt_put_val

  ! An INPUT answer, read as VAL reads it (the program rounds it to a single for a single).
  ! basic_runtime has said every "Overflow" the interpreter says for the answer, leaving the
  ! largest single or double: the reading says it no more, and the largest single stays
  ! that single, which the program's rounding keeps without a word.
  function rt_field_num(i) result(x)
    integer, intent(in) :: i
    type(basic_double) :: x
    logical :: double
    real(8) :: native
    native = native_field_num(i)
    quiet = rt_field_overflowed(i)
    if (quiet .and. abs(native) == real(1.7014117e38, 8)) then
      x = bx_cdbl(single_of_real(real(native, 4)))
    else
      x = read_number(rt_field_str(i), native, double)
    end if
    quiet = .false.
  end function rt_field_num

  ! READ of a number: the item checked and taken by the native READ, then read as VAL reads it.
  function rt_read_num(line) result(x)
    integer, intent(in) :: line
    type(basic_double) :: x
    character(:), allocatable :: text
    logical :: double
    real(8) :: native
    text = rt_data_ahead()
    native = native_read_num(line)
    x = basic_double(0)
    if (native /= 0) x = read_number(text, native, double)
  end function rt_read_num

  ! INPUT # into a number: the item read as VAL reads it.
  function rt_input_num(number, line) result(x)
    integer, intent(in) :: number, line
    type(basic_double) :: x
    character(:), allocatable :: text
    logical :: double
    x = basic_double(0)
    if (rt_input_num_text(number, line, text)) x = valued(text, double)
  end function rt_input_num

  ! ---- FOR on the loop stack

  subroutine keep_bounds(id, limit, step)
    integer, intent(in) :: id
    type(basic_double), intent(in) :: limit, step
    type(basic_double), allocatable :: grown(:)
    integer :: size_now
    if (.not. allocated(for_limit)) allocate(for_limit(16), for_step_value(16))
    size_now = size(for_limit)
    if (id > size_now) then
      allocate(grown(2 * id))
      grown(1:size_now) = for_limit
      call move_alloc(grown, for_limit)
      allocate(grown(2 * id))
      grown(1:size_now) = for_step_value
      call move_alloc(grown, for_step_value)
    end if
    for_limit(id) = limit
    for_step_value(id) = step
  end subroutine keep_bounds

  logical function past_end(id, value)
    integer, intent(in) :: id
    type(basic_double), intent(in) :: value
    if (for_step_value(id) > 0) then
      past_end = value > for_limit(id)
    else
      past_end = value < for_limit(id)
    end if
  end function past_end

  ! The stack's FOR decides with a stand-in for the value that says where it stands.
  logical function rt_for(id, value, limit, step) result(entered)
    integer, intent(in) :: id
    type(basic_double), intent(in) :: value, limit, step
    logical :: opens
    call keep_bounds(id, limit, step)
    opens = .not. past_end(id, value) .or. step == 0
    entered = native_for(id, merge(0.0d0, 1.0d0, opens), 0.0d0, 1.0d0)
  end function rt_for

  function rt_for_step(id) result(step)
    integer, intent(in) :: id
    type(basic_double) :: step
    step = basic_double()
    if (.not. be_pending()) step = for_step_value(id)
  end function rt_for_step

  logical function rt_for_again(id, value) result(again)
    integer, intent(in) :: id
    type(basic_double), intent(in) :: value
    again = native_for_again(id, merge(1.0d0, 0.0d0, past_end(id, value)))
  end function rt_for_again

  ! ---- the operations that are calls

  ! A store that a statement failed into the trap leaves undone.
  subroutine set_s(target, value)
    type(basic_single), intent(inout) :: target
    type(basic_single), intent(in) :: value
    if (.not. be_pending()) target = value
  end subroutine set_s

  subroutine set_d(target, value)
    type(basic_double), intent(inout) :: target
    type(basic_double), intent(in) :: value
    if (.not. be_pending()) target = value
  end subroutine set_d

  subroutine swap_s(a, b)
    type(basic_single), intent(inout) :: a, b
    type(basic_single) :: t
    t = a
    a = b
    b = t
  end subroutine swap_s

  subroutine swap_d(a, b)
    type(basic_double), intent(inout) :: a, b
    type(basic_double) :: t
    t = a
    a = b
    b = t
  end subroutine swap_d

  integer function cint_s(x, line) result(r)
    type(basic_single), intent(in) :: x
    integer, intent(in), optional :: line
    error_line = 0
    if (present(line)) error_line = line
    r = bx_cint(x)
    error_line = 0
  end function cint_s

  integer function cint_d(x, line) result(r)
    type(basic_double), intent(in) :: x
    integer, intent(in), optional :: line
    error_line = 0
    if (present(line)) error_line = line
    r = bx_cint(x)
    error_line = 0
  end function cint_d

  integer function ix_s(x, upper, line) result(r)
    type(basic_single), intent(in) :: x
    integer, intent(in) :: upper, line
    r = rt_ix(cint_s(x, line), upper, line)
  end function ix_s

  integer function ix_d(x, upper, line) result(r)
    type(basic_double), intent(in) :: x
    integer, intent(in) :: upper, line
    r = rt_ix(cint_d(x, line), upper, line)
  end function ix_d

  ! The power of reals: the program converts both to singles (the interpreter's power is a
  ! single, of doubles too).
  function pow_s(x, y, line) result(r)
    type(basic_single), intent(in) :: x, y
    integer, intent(in) :: line
    type(basic_single) :: r
    error_line = line
    r = x ** y
    error_line = 0
  end function pow_s

  function rt_idiv_sng(a, b, line) result(r)
    integer, intent(in) :: a, b, line
    type(basic_single) :: r
    r = single_of_real(native_idiv_sng(a, b, line))
  end function rt_idiv_sng

  ! MOD by the interpreter's rule for a negative dividend.
  function rt_mod_sng(a, b) result(r)
    integer, intent(in) :: a, b
    type(basic_single) :: r
    if (b == 0) then
      r = single_of_real(native_mod_sng(a, b))
    else
      r = bx_mod(bx_csng(a), bx_csng(b))
    end if
  end function rt_mod_sng

  ! ---- functions

  function sqr_s(x, line) result(r)
    type(basic_single), intent(in) :: x
    integer, intent(in) :: line
    type(basic_single) :: r
    error_line = line
    r = bx_sqr(x)
    error_line = 0
  end function sqr_s

  function log_s(x, line) result(r)
    type(basic_single), intent(in) :: x
    integer, intent(in) :: line
    type(basic_single) :: r
    error_line = line
    r = bx_log(x)
    error_line = 0
  end function log_s

  ! A record number, as the run-time rounds one.
  integer function nint_d(x) result(r)
    type(basic_double), intent(in) :: x
    r = nint(bx_to_real(x))
  end function nint_d

  function rnd_r(x) result(r)
    real(4), intent(in) :: x
    type(basic_single) :: r
    r = bx_rnd(native_rnd(x))
  end function rnd_r

  function rnd_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_single) :: r
    r = bx_rnd(native_rnd(real(bx_to_real(x), 4)))
  end function rnd_s

  subroutine randomize_d(seed)
    type(basic_double), intent(in) :: seed
    call native_randomize(bx_to_real(seed))
  end subroutine randomize_d

  function rt_timer() result(r)
    type(basic_single) :: r
    r = single_of_real(native_timer())
  end function rt_timer

  function rt_unsupported_n(keyword, line) result(r)
    character(*), intent(in) :: keyword
    integer, intent(in) :: line
    type(basic_single) :: r
    r = single_of_real(native_unsupported_n(keyword, line))
  end function rt_unsupported_n

  ! ---- the bytes of a number: MKS$, MKD$, CVS, CVD, HEX$, OCT$

  function mks_s(x) result(s)
    type(basic_single), intent(in) :: x
    character(:), allocatable :: s
    s = transfer(x%bits, repeat(' ', 4))
  end function mks_s

  function mkd_d(x) result(s)
    type(basic_double), intent(in) :: x
    character(:), allocatable :: s
    s = transfer(x%bits, repeat(' ', 8))
  end function mkd_d

  function rt_cvs(s, line) result(x)
    character(*), intent(in) :: s
    integer, intent(in) :: line
    type(basic_single) :: x
    x = basic_single(0)
    if (len(s) < 4) then
      call be_raise(e_illegal_function_call, line)
      return
    end if
    x = bx_single_of_bits(transfer(s(1:4), 0_i4))
  end function rt_cvs

  function rt_cvd(s, line) result(x)
    character(*), intent(in) :: s
    integer, intent(in) :: line
    type(basic_double) :: x
    x = basic_double(0)
    if (len(s) < 8) then
      call be_raise(e_illegal_function_call, line)
      return
    end if
    x = bx_double_of_bits(transfer(s(1:8), 0_i8))
  end function rt_cvd

  function hex_d(x, line) result(s)
    type(basic_double), intent(in) :: x
    integer, intent(in) :: line
    character(:), allocatable :: s
    s = native_hex(bx_to_real(x), line)
  end function hex_d

  function oct_d(x, line) result(s)
    type(basic_double), intent(in) :: x
    integer, intent(in) :: line
    character(:), allocatable :: s
    s = native_oct(bx_to_real(x), line)
  end function oct_d

end module basic_exact_runtime
