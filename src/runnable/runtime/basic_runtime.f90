! basic_runtime: what a translated BASIC program needs at run time, in the interpreter's ways.
! The screen is 80 columns wide (WIDTH 40 makes it 40) and the module keeps its column: an
! item that does not fit on the rest of a line starts a new one, and a full line breaks at
! once. PRINT's commas go to 14-column zones. PRINT # and WRITE # lay out their items the same
! way in a file, whose lines are as long as they come; LPRINT's printer breaks its lines at 80 columns as it goes. The
! bytes themselves go through module basic_files, the errors through module basic_errors. INPUT reads a whole line, checks it against the variables and asks again
! with "?Redo from start"; when standard input is not a terminal the line read is echoed after
! the prompt, so that a transcript reads as the screen would. At the end of the input the
! program ends quietly. Where the translation cannot lay a loop or a subroutine out as
! Fortran, the loop stack and the GOSUB stack decide at run time, as in the interpreter.
module basic_runtime
  use, intrinsic :: iso_fortran_env, only: error_unit, input_unit
  use, intrinsic :: iso_c_binding, only: c_int
  use basic_format
  use basic_errors
  use basic_files
  implicit none
  private

  ! The trap, the files and the numbers as bytes, for the program.
  public :: rt_on_error, rt_trap_taken, rt_handler, rt_resume, rt_resume_to, rt_resume_next
  public :: rt_resume_again, rt_resumed_again, rt_trap_branch
  public :: rt_err, rt_erl, rt_error_code, rt_end_of_text
  public :: rt_open, rt_close, rt_close_all, rt_kill, rt_name
  public :: rt_input_num, rt_input_str, rt_line_input_file, rt_input_chars_file
  public :: rt_input_num_text
  public :: rt_eof, rt_lof, rt_loc
  public :: rt_field_start, rt_field, rt_field_value, rt_field_unlink, rt_lset, rt_rset
  public :: rt_get, rt_put
  public :: rt_cvi, rt_cvs, rt_cvd, bf_mki, bf_mks, bf_mkd
  public :: rt_print_to, rt_write_begin, rt_write_num, rt_write_str, rt_write_end
  public :: rt_in_range, rt_hex, rt_oct, rt_idiv_sng, rt_mod_sng, rt_cat, rt_fre
  public :: rt_mid_set_self, rt_dim, rt_lpos
  public :: rt_screen, rt_graphics, rt_point, rt_clear, rt_run, rt_input_chars
  public :: rt_device_arg, rt_text_arg, rt_width

  public :: bf_rnd, bf_randomize, bf_randomize_int, bf_hex, bf_oct
  public :: rt_string_t, rt_let, rt_set
  public :: rt_start, rt_end, rt_stop, rt_error, rt_message, rt_cls, rt_unsupported
  public :: rt_unsupported_n, rt_unsupported_s
  public :: rt_device, rt_put_num, rt_put_str, rt_put_zone, rt_put_tab, rt_put_spc
  public :: rt_put_newline, rt_pos
  public :: rt_position, rt_zone, rt_tab, rt_spc, rt_print_line, rt_print_part, rt_data_list
  public :: rt_using_begin, rt_using_num, rt_using_str, rt_using_end
  public :: rt_input, rt_line_input, rt_field_num, rt_field_str, rt_field_overflowed
  public :: rt_randomize_ask
  public :: rt_gosub, rt_return, rt_return_to, rt_on
  public :: rt_for, rt_next, rt_for_step, rt_for_again, rt_loop_depth, rt_loop_drop
  public :: rt_data, rt_restore, rt_read_num, rt_read_str
  public :: rt_ix, rt_cint, rt_int, rt_fix, rt_sgn, rt_div, rt_idiv, rt_mod, rt_pow
  public :: rt_sqr, rt_log, rt_exp
  public :: rt_eq
  public :: rt_scmp, rt_asc, rt_chr, rt_str, rt_val, rt_val_dbl, rt_str_val, rt_put_val, rt_left, rt_right, rt_mid, rt_instr
  public :: rt_space, rt_string, rt_mid_set, rt_swap
  public :: rt_timer, rt_time, rt_date, rt_inkey
  ! For the exact numbers, written with --exact.
  public :: rt_warning, rt_data_ahead, rt_using_lend, rt_using_back, rt_write_text
  public :: rt_put_other, rt_item_putter

  ! An element of a string array.
  type :: rt_string_t
    character(:), allocatable :: s
  end type rt_string_t

  ! A PRINT item that moves the cursor: a comma's zone, TAB( or SPC(.
  type :: rt_position
    integer :: kind = 0, n = 0
  end type rt_position
  integer, parameter :: zone_kind = 1, tab_kind = 2, spc_kind = 3
  type(rt_position), parameter :: rt_zone = rt_position(zone_kind, 0)

  integer, parameter :: zone_width = 14
  ! The largest single is 2^127 less a unit of its 24th bit: from 2^127 on, "Overflow".
  real(4), parameter :: largest_single = 1.7014117e38
  real(8), parameter :: largest_double = 1.701411834604692d38
  ! Below these a value is 0 in the interpreter.
  real(4), parameter :: smallest_single = 2.938736e-39
  real(8), parameter :: smallest_double = 2.938735877055719d-39

  interface
    function c_isatty(fd) bind(c, name='isatty') result(r)
      import :: c_int
      integer(c_int), value :: fd
      integer(c_int) :: r
    end function c_isatty
    subroutine c_exit(status) bind(c, name='exit')
      import :: c_int
      integer(c_int), value :: status
    end subroutine c_exit
  end interface

  ! A PRINT item of a type this module does not know (an exact number), put by rt_put_other.
  abstract interface
    subroutine rt_item_putter(item)
      class(*), intent(in) :: item
    end subroutine rt_item_putter
  end interface
  procedure(rt_item_putter), pointer :: rt_put_other => null()

  ! A store in a program with an error trap: a statement that has failed into the trap
  ! leaves its variable as it was (X = LOG(-1) keeps X).
  interface rt_set
    module procedure set_int, set_sng, set_dbl, set_str
  end interface
  interface rt_write_num
    module procedure write_int, write_sng, write_dbl
  end interface
  interface rt_in_range
    module procedure shown_sng, shown_dbl
  end interface

  interface rt_put_num
    module procedure put_int, put_sng, put_dbl
  end interface
  interface rt_using_num
    module procedure using_sng, using_dbl
  end interface
  interface rt_ix
    module procedure ix_int, ix_sng, ix_dbl
  end interface
  interface rt_cint
    module procedure cint_int, cint_sng, cint_dbl
  end interface
  interface rt_int
    module procedure int_int, int_sng, int_dbl
  end interface
  interface rt_fix
    module procedure fix_int, fix_sng, fix_dbl
  end interface
  interface rt_sgn
    module procedure sgn_int, sgn_sng, sgn_dbl
  end interface
  interface rt_div
    module procedure div_sng, div_dbl
  end interface
  interface rt_pow
    module procedure pow_sng_int, pow_sng, pow_dbl_int, pow_dbl
  end interface
  interface rt_str
    module procedure str_int, str_sng, str_dbl
  end interface
  interface rt_string
    module procedure string_code, string_text
  end interface
  interface rt_eq
    module procedure eq_sng, eq_dbl
  end interface
  interface rt_swap
    module procedure swap_int, swap_sng, swap_dbl, swap_str
  end interface

  ! Where output goes: the screen (0), the printer (1) or file #n (1 + n); module
  ! basic_files keeps each one's column.
  integer :: device = 0
  ! The last line was filled to its 80th column: the cursor stands on the next line, but no
  ! line end has been written yet (the screen only).
  logical :: wrapped = .false.
  logical :: echo_input = .false.
  ! WRITE: whether the next item is the first, which has no comma before it.
  logical :: write_first = .true.

  ! The fields of the last INPUT line.
  type(rt_string_t), allocatable :: fields(:)
  real(8), allocatable :: field_values(:)
  logical, allocatable :: field_overflowed(:)
  integer :: field_count = 0

  ! The control stack: kind 1 a GOSUB (a: its return point), kind 2 a FOR (a: the FOR, b: the
  ! variable).
  integer, allocatable :: loop_stack(:), gosub_stack(:)
  integer :: loop_top = 0, gosub_top = 0
  real(8), allocatable :: for_limit(:), for_step_value(:)

  ! DATA items in program order, with their line numbers.
  type(rt_string_t), allocatable :: data_items(:)
  integer, allocatable :: data_lines(:)
  integer :: data_count = 0, data_next = 1

  integer :: option_base = 0
  ! SCREEN: 0 is the text screen, where graphics statements are refused.
  integer :: screen_mode = 0
  ! The text screen's width, which WIDTH sets: where PRINT breaks its lines, and the last
  ! column LOCATE may name.
  integer :: screen_width = 80
  ! INPUT$ from the keyboard: what is left of the line read last, its line end as a CR.
  character(:), allocatable :: keys
  type(bf_using) :: using_state
  integer :: using_line = 0
  integer, allocatable :: unsupported_seen(:)
  integer :: unsupported_count = 0

contains

  subroutine rt_let(element, value)
    type(rt_string_t), intent(inout) :: element
    character(*), intent(in) :: value
    if (be_pending()) return
    element%s = value
  end subroutine rt_let

  subroutine set_int(target, value)
    integer, intent(inout) :: target
    integer, intent(in) :: value
    if (.not. be_pending()) target = value
  end subroutine set_int

  subroutine set_sng(target, value)
    real(4), intent(inout) :: target
    real(4), intent(in) :: value
    if (.not. be_pending()) target = value
  end subroutine set_sng

  subroutine set_dbl(target, value)
    real(8), intent(inout) :: target
    real(8), intent(in) :: value
    if (.not. be_pending()) target = value
  end subroutine set_dbl

  subroutine set_str(target, value)
    character(:), allocatable, intent(inout) :: target
    character(*), intent(in) :: value
    if (.not. be_pending()) target = value
  end subroutine set_str

  ! --- start and end
  subroutine rt_start(base, for_count)
    integer, intent(in) :: base, for_count
    option_base = base
    allocate(loop_stack(64), gosub_stack(64))
    allocate(for_limit(max(1, for_count)), for_step_value(max(1, for_count)))
    allocate(data_items(16), data_lines(16), fields(0), unsupported_seen(16))
    echo_input = c_isatty(0_c_int) == 0
    call fl_start()
    call be_report_with(fatal_report)
  end subroutine rt_start

  ! The end of the run: files closed, everything written out.
  subroutine finish(status)
    integer, intent(in) :: status
    call fl_finish()
    flush(error_unit)
    call c_exit(int(status, c_int))
  end subroutine finish

  ! How an error that ends the program is shown.
  subroutine fatal_report(text)
    character(*), intent(in) :: text
    call message_line(text)
    call finish(1)
  end subroutine fatal_report

  ! END: the line the program was writing is ended, as the interpreter's prompt would.
  subroutine rt_end()
    call end_line()
    call finish(0)
  end subroutine rt_end

  subroutine end_line()
    device = screen_device
    if (wrapped .or. column() > 0) call line_end()
  end subroutine end_line

  subroutine rt_stop(line)
    integer, intent(in) :: line
    call message_line('Break in ' // be_int_text(line))
    call finish(0)
  end subroutine rt_stop

  ! An error given by its text, as the interpreter reports it ("Out of DATA in 120"): taken
  ! by the program's trap, or the end of the program.
  subroutine rt_error(text, line)
    character(*), intent(in) :: text
    integer, intent(in) :: line
    call be_raise(be_text(text), line)
  end subroutine rt_error

  ! The program runs past its last line: inside an error handler that is "No RESUME".
  subroutine rt_end_of_text(line)
    integer, intent(in) :: line
    if (rt_in_handler()) call be_fatal(e_no_resume, line)
    call rt_end()
  end subroutine rt_end_of_text

  ! A line of the interpreter's own on the screen; the program goes on.
  subroutine rt_message(text)
    character(*), intent(in) :: text
    call message_line(text)
  end subroutine rt_message

  subroutine message_line(text)
    character(*), intent(in) :: text
    device = screen_device
    if (column() > 0) call rt_put_newline()
    call write_raw(text)
    call rt_put_newline()
  end subroutine message_line

  ! A warning that does not stop the program, written where the program stands.
  subroutine warning_line(text)
    character(*), intent(in) :: text
    integer :: saved
    saved = device
    device = 0
    call write_raw(text)
    call rt_put_newline()
    device = saved
  end subroutine warning_line

  ! A warning of the arithmetic ("Overflow", "Division by zero") made elsewhere: taken by the
  ! program's trap, else said as the run-time's own are.
  subroutine rt_warning(text)
    character(*), intent(in) :: text
    if (be_trapped(be_text(text), 0)) return
    call warning_line(text)
  end subroutine rt_warning

  subroutine rt_cls()
    ! Clearing the screen leaves nothing in a transcript.
  end subroutine rt_cls

  ! A statement without a counterpart: said once per line on standard error, then skipped.
  subroutine rt_unsupported(keyword, line)
    character(*), intent(in) :: keyword
    integer, intent(in) :: line
    integer, allocatable :: grown(:)
    if (any(unsupported_seen(1:unsupported_count) == line)) return
    if (unsupported_count == size(unsupported_seen)) then
      allocate(grown(2 * size(unsupported_seen)))
      grown(1:unsupported_count) = unsupported_seen(1:unsupported_count)
      call move_alloc(grown, unsupported_seen)
    end if
    unsupported_count = unsupported_count + 1
    unsupported_seen(unsupported_count) = line
    call fl_flush_screen()
    write(error_unit, '(a)') keyword // ' is not supported in ' // be_int_text(line)
    flush(error_unit)
  end subroutine rt_unsupported

  real(4) function rt_unsupported_n(keyword, line) result(r)
    character(*), intent(in) :: keyword
    integer, intent(in) :: line
    call rt_unsupported(keyword, line)
    r = 0.0
  end function rt_unsupported_n

  function rt_unsupported_s(keyword, line) result(r)
    character(*), intent(in) :: keyword
    integer, intent(in) :: line
    character(:), allocatable :: r
    call rt_unsupported(keyword, line)
    r = ''
  end function rt_unsupported_s

  ! --- output
  ! The screen (0) or the printer (1); PRINT # chooses its file with rt_print_to.
  subroutine rt_device(which)
    integer, intent(in) :: which
    device = which
    if (which == printer_device) call fl_select(printer_device, 0)
  end subroutine rt_device

  ! PRINT # and WRITE #: the output goes to file `number`, which must be open for output.
  subroutine rt_print_to(number, line)
    integer, intent(in) :: number, line
    device = screen_device
    if (be_pending()) return
    device = fl_output_device(number, line)
    if (device == 0) return
    call fl_select(device, line)
  end subroutine rt_print_to

  integer function column()
    column = fl_column(device)
  end function column

  subroutine write_raw(text)
    character(*), intent(in) :: text
    call fl_put(device, text)
  end subroutine write_raw

  subroutine rt_put_newline()
    if (wrapped .and. device == screen_device) call line_end()
    call line_end()
  end subroutine rt_put_newline

  subroutine line_end()
    call fl_line_end(device)
    if (device == screen_device) wrapped = .false.
  end subroutine line_end

  ! The pending line end of a full line, written before anything but a single character.
  subroutine settle()
    if (wrapped .and. device == screen_device) call line_end()
  end subroutine settle

  ! An item as PRINT puts it. On the screen it goes on a new line when it does not fit on
  ! this one; a text longer than a line is written whole, its column counted on modulo the
  ! width. The printer breaks its lines at 80 columns wherever they are full; a file takes
  ! the text as it is.
  subroutine put_text(text)
    character(*), intent(in) :: text
    integer :: at, control
    if (device == printer_device) then
      call put_wrapping(text)
      return
    end if
    if (device /= screen_device) then
      call write_raw(text)
      return
    end if
    if (wrapped .and. len(text) == 1) then
      wrapped = .false.
    else
      call settle()
      if (column() > 0 .and. column() + len(text) > screen_width) call line_end()
    end if
    at = 1
    do while (at <= len(text))
      control = scan(text(at:), achar(10) // achar(13))
      if (control == 1) then
        ! CR and LF both end the line on the screen.
        call line_end()
        at = at + 1
        cycle
      end if
      if (control == 0) control = len(text) - at + 2
      call write_raw(text(at:at + control - 2))
      at = at + control - 1
      if (column() >= screen_width) then
        call fl_set_column(device, modulo(column(), screen_width))
        wrapped = column() == 0
      end if
    end do
  end subroutine put_text

  ! The printer's text, with a line end wherever a line reaches 80 columns.
  subroutine put_wrapping(text)
    character(*), intent(in) :: text
    integer :: at, room
    at = 1
    do while (at <= len(text))
      room = max(1, screen_width - column())
      call write_raw(text(at:min(len(text), at + room - 1)))
      at = at + room
      if (column() >= screen_width) call line_end()
    end do
  end subroutine put_wrapping

  subroutine rt_put_str(text)
    character(*), intent(in) :: text
    call put_text(text)
  end subroutine rt_put_str

  subroutine put_int(i)
    integer, intent(in) :: i
    call put_text(bf_print_int(i))
  end subroutine put_int

  subroutine put_sng(x)
    real(4), intent(in) :: x
    call put_text(bf_print_sng(shown_sng(x)))
  end subroutine put_sng

  subroutine put_dbl(x)
    real(8), intent(in) :: x
    call put_text(bf_print_dbl(shown_dbl(x)))
  end subroutine put_dbl

  ! A single as the interpreter can hold it: beyond its range (a result kept before it was
  ! checked, or folded by the compiler) "Overflow" and the largest value; below its smallest
  ! value 0; no infinity and no NaN.
  real(4) function shown_sng(x) result(r)
    real(4), intent(in) :: x
    if (x /= x) then
      r = 0
    else if (abs(x) > largest_single) then
      r = overflowed_sng(x)
    else if (abs(x) < smallest_single) then
      r = 0
    else
      r = x
    end if
  end function shown_sng

  real(8) function shown_dbl(x) result(r)
    real(8), intent(in) :: x
    if (x /= x) then
      r = 0
    else if (abs(x) > largest_double) then
      call overflow_said()
      r = sign(largest_double, x)
    else if (abs(x) < smallest_double) then
      r = 0
    else
      r = x
    end if
  end function shown_dbl

  subroutine rt_put_zone()
    integer :: next_zone
    call settle()
    next_zone = (column() / zone_width + 1) * zone_width
    if (next_zone > screen_width - zone_width .and. .not. fl_is_file(device)) then
      call line_end()
    else
      call write_raw(repeat(' ', next_zone - column()))
    end if
  end subroutine rt_put_zone

  ! The width TAB and SPC count in: the screen's as WIDTH sets it, the printer's, a file's.
  integer function line_width()
    line_width = merge(screen_width, fl_width(device), device == screen_device)
  end function line_width

  subroutine rt_put_tab(n)
    integer, intent(in) :: n
    integer :: target
    call settle()
    ! The argument is taken as an unsigned 16-bit number: TAB(-1) is TAB(65535), column 15.
    target = modulo(max(modulo(n, 65536), 1) - 1, line_width())
    if (column() > target) call line_end()
    if (target > column()) call put_text(repeat(' ', target - column()))
  end subroutine rt_put_tab

  subroutine rt_put_spc(n)
    integer, intent(in) :: n
    integer :: count
    call settle()
    count = modulo(modulo(n, 65536), line_width())
    if (device /= screen_device) then
      if (count > 0) call put_text(repeat(' ', count))
      return
    end if
    if (column() + count > screen_width) then
      count = column() + count - screen_width
      call line_end()
    end if
    if (count > 0) call write_raw(repeat(' ', count))
    if (column() >= screen_width) then
      call fl_set_column(device, 0)
      wrapped = .true.
    end if
  end subroutine rt_put_spc

  ! TAB(n) and SPC(n) as items of rt_print_line and rt_print_part.
  type(rt_position) function rt_tab(n)
    integer, intent(in) :: n
    rt_tab = rt_position(tab_kind, n)
  end function rt_tab

  type(rt_position) function rt_spc(n)
    integer, intent(in) :: n
    rt_spc = rt_position(spc_kind, n)
  end function rt_spc

  ! The items of a PRINT in one call, put one after the other as the rt_put_ procedures put
  ! them: texts, numbers (integer, single, double) and positions. rt_print_line ends the line
  ! after them, rt_print_part leaves it open.
  subroutine rt_print_line(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12)
    class(*), intent(in), optional :: a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12
    call rt_print_part(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12)
    if (.not. be_pending()) call rt_put_newline()
  end subroutine rt_print_line

  subroutine rt_print_part(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12)
    class(*), intent(in), optional :: a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12
    call put_item(a1)
    call put_item(a2)
    call put_item(a3)
    call put_item(a4)
    call put_item(a5)
    call put_item(a6)
    call put_item(a7)
    call put_item(a8)
    call put_item(a9)
    call put_item(a10)
    call put_item(a11)
    call put_item(a12)
  end subroutine rt_print_part

  subroutine put_item(item)
    class(*), intent(in), optional :: item
    if (.not. present(item)) return
    if (be_pending()) return
    select type (item)
    type is (character(*))
      call put_text(item)
    type is (integer)
      call put_int(item)
    type is (real(4))
      call put_sng(item)
    type is (real(8))
      call put_dbl(item)
    type is (rt_position)
      select case (item%kind)
      case (zone_kind)
        call rt_put_zone()
      case (tab_kind)
        call rt_put_tab(item%n)
      case (spc_kind)
        call rt_put_spc(item%n)
      end select
    class default
      if (associated(rt_put_other)) call rt_put_other(item)
    end select
  end subroutine put_item

  ! LPOS: the printer's column.
  integer function rt_lpos()
    rt_lpos = fl_column(printer_device) + 1
  end function rt_lpos

  integer function rt_pos()
    if (wrapped) then
      rt_pos = 1
    else
      rt_pos = fl_column(screen_device) + 1
    end if
  end function rt_pos

  ! --- WRITE: items with commas between, strings in quotes, numbers without blanks
  subroutine rt_write_begin(number, line)
    integer, intent(in) :: number, line
    if (number == 0) then
      device = screen_device
    else
      call rt_print_to(number, line)
    end if
    write_first = .true.
  end subroutine rt_write_begin

  subroutine write_item(text)
    character(*), intent(in) :: text
    if (write_first) then
      call put_text(text)
    else
      call put_text(',' // text)
    end if
    write_first = .false.
  end subroutine write_item

  subroutine write_int(i)
    integer, intent(in) :: i
    call write_item(unsigned_text(bf_str_int(i)))
  end subroutine write_int

  subroutine write_sng(x)
    real(4), intent(in) :: x
    call write_item(unsigned_text(bf_str_sng(shown_sng(x))))
  end subroutine write_sng

  subroutine write_dbl(x)
    real(8), intent(in) :: x
    call write_item(unsigned_text(bf_str_dbl(shown_dbl(x))))
  end subroutine write_dbl

  ! A number's text without the blank of its sign place.
  function unsigned_text(text) result(r)
    character(*), intent(in) :: text
    character(:), allocatable :: r
    r = text
    if (r(1:1) == ' ') r = r(2:)
  end function unsigned_text

  ! A number's text for WRITE made elsewhere (the exact numbers), without its sign's blank.
  subroutine rt_write_text(text)
    character(*), intent(in) :: text
    call write_item(unsigned_text(text))
  end subroutine rt_write_text

  subroutine rt_write_str(text)
    character(*), intent(in) :: text
    call write_item('"' // text // '"')
  end subroutine rt_write_str

  subroutine rt_write_end()
    call rt_put_newline()
    device = screen_device
  end subroutine rt_write_end

  ! --- PRINT USING: the format walked item by item, each field put with the literal text
  ! before it, so that a line breaks between fields as it would between PRINT's items
  subroutine rt_using_begin(format, line)
    character(*), intent(in) :: format
    integer, intent(in) :: line
    using_line = line
    call bf_using_start(using_state, format)
    if (.not. bf_using_has_field(format)) then
      call be_raise(e_illegal_function_call, line)
      call bf_using_start(using_state, '#')
    end if
  end subroutine rt_using_begin

  subroutine using_sng(x)
    real(4), intent(in) :: x
    character(:), allocatable :: text
    text = ''
    call bf_using_sng(using_state, shown_sng(x), text)
    call using_put(text)
  end subroutine using_sng

  subroutine using_dbl(x)
    real(8), intent(in) :: x
    character(:), allocatable :: text
    text = ''
    call bf_using_num(using_state, shown_dbl(x), text)
    call using_put(text)
  end subroutine using_dbl

  ! A field whose text is made elsewhere: the format's place is lent, then taken back with
  ! the text, which is put as the others are.
  subroutine rt_using_lend(u)
    type(bf_using), intent(out) :: u
    u = using_state
  end subroutine rt_using_lend

  subroutine rt_using_back(u, text)
    type(bf_using), intent(in) :: u
    character(*), intent(in) :: text
    using_state = u
    call using_put(text)
  end subroutine rt_using_back

  subroutine rt_using_str(s)
    character(*), intent(in) :: s
    character(:), allocatable :: text
    text = ''
    call bf_using_str(using_state, s, text)
    call using_put(text)
  end subroutine rt_using_str

  subroutine using_put(text)
    character(*), intent(in) :: text
    if (using_state%mismatch) then
      using_state%mismatch = .false.
      call be_raise(e_type_mismatch, using_line)
      return
    end if
    call put_text(text)
  end subroutine using_put

  subroutine rt_using_end(newline)
    logical, intent(in) :: newline
    character(:), allocatable :: text
    text = ''
    call bf_using_end(using_state, text)
    if (len(text) > 0) call put_text(text)
    if (newline) call rt_put_newline()
  end subroutine rt_using_end

  ! --- input
  ! Reads one line of standard input; at its end the program ends quietly.
  function read_line(same_line) result(line)
    logical, intent(in), optional :: same_line
    character(:), allocatable :: line
    character(len=256) :: buffer
    integer :: count, status
    logical :: got_any
    call fl_flush_screen()
    line = ''
    got_any = .false.
    do
      read(input_unit, '(a)', advance='no', size=count, iostat=status) buffer
      if (status > 0) call finish(0)
      line = line // buffer(1:count)
      if (count > 0) got_any = .true.
      if (is_iostat_eor(status)) exit
      if (is_iostat_end(status)) then
        if (.not. got_any) call finish(0)
        exit
      end if
    end do
    if (len(line) > 0) then
      if (line(len(line):len(line)) == achar(13)) line = line(1:len(line) - 1)
    end if
    if (echo_input) call write_raw(line)
    if (present(same_line)) then
      if (same_line) return
    end if
    if (echo_input) then
      call rt_put_newline()
    else
      ! At a terminal the line end typed has moved the cursor on already.
      call fl_set_column(screen_device, 0)
      wrapped = .false.
    end if
  end function read_line

  ! INPUT: the prompt, then a line with one field for each variable (kinds: 's' a string,
  ! 'i' an INTEGER%, 'n' a single, 'd' a double), asked again until it fits. With same_line
  ! (INPUT;) the cursor stays after the answer.
  subroutine rt_input(prompt, question_mark, kinds, line_number, same_line)
    logical :: ok_unused
    character(*), intent(in) :: prompt, kinds
    logical, intent(in) :: question_mark
    integer, intent(in) :: line_number
    logical, intent(in), optional :: same_line
    character(:), allocatable :: line
    device = screen_device
    if (be_pending()) then
      ! The statement failed before: its variables get nothing that counts.
      ok_unused = fields_fit(repeat(',', len(kinds) - 1), kinds)
      return
    end if
    do
      call write_raw(prompt)
      if (question_mark) call write_raw('? ')
      line = read_line(same_line)
      if (fields_fit(line, kinds)) exit
      call write_raw('?Redo from start')
      call rt_put_newline()
    end do
    call check_ranges(kinds, line_number)
  end subroutine rt_input

  ! An answer beyond the range, as the interpreter reads it: the number is first read as a
  ! single (seven digits or fewer) or a double, and "Overflow" beyond that range leaves its
  ! largest value; then it goes into its variable: a single says "Overflow" again where a
  ! double's value is beyond the single's range, an INTEGER% beyond -32768..32767 is the
  ! error "Overflow". So 1.7014119E38 into a single says it twice, 1E39 into a double once
  ! and leaves the largest single.
  subroutine check_ranges(kinds, line_number)
    character(*), intent(in) :: kinds
    integer, intent(in) :: line_number
    integer :: i
    if (allocated(field_overflowed)) deallocate(field_overflowed)
    allocate(field_overflowed(len(kinds)))
    field_overflowed = .false.
    do i = 1, len(kinds)
      if (kinds(i:i) == 's') cycle
      if (bf_val_is_double(fields(i)%s)) then
        if (abs(field_values(i)) > largest_double) call clamp(i, largest_double)
      else if (abs(field_values(i)) > largest_single) then
        call clamp(i, real(largest_single, 8))
      end if
      select case (kinds(i:i))
      case ('i')
        if (field_values(i) >= 32767.5d0 .or. field_values(i) < -32768.5d0) then
          call be_raise(e_overflow, line_number)
          field_values(i) = 0
        end if
      case ('n')
        if (abs(real(field_values(i), 4)) > largest_single) then
          call clamp(i, real(largest_single, 8))
        end if
      end select
    end do
  contains
    subroutine clamp(field, largest)
      integer, intent(in) :: field
      real(8), intent(in) :: largest
      call overflow_said()
      field_values(field) = sign(largest, field_values(field))
      field_overflowed(field) = .true.
    end subroutine clamp
  end subroutine check_ranges

  ! Whether the answer for the i-th variable of the last INPUT said "Overflow".
  logical function rt_field_overflowed(i)
    integer, intent(in) :: i
    rt_field_overflowed = .false.
    if (allocated(field_overflowed)) then
      if (i <= size(field_overflowed)) rt_field_overflowed = field_overflowed(i)
    end if
  end function rt_field_overflowed

  subroutine rt_line_input(prompt, same_line)
    character(*), intent(in) :: prompt
    logical, intent(in), optional :: same_line
    character(:), allocatable :: line
    device = screen_device
    line = ''
    if (.not. be_pending()) then
      call write_raw(prompt)
      line = read_line(same_line)
    end if
    if (allocated(fields)) deallocate(fields)
    allocate(fields(1))
    fields(1)%s = trim(line)
    field_count = 1
  end subroutine rt_line_input

  subroutine rt_randomize_ask()
    character(:), allocatable :: line
    real(8) :: seed
    logical :: ok
    do
      call write_raw('Random number seed (-32768 to 32767)? ')
      line = read_line()
      call bf_input_number(line, seed, ok)
      ! A wrong answer is asked again at once, without "?Redo from start".
      if (ok) exit
    end do
    ! The answer is taken as an integer seed, as RANDOMIZE with an INTEGER% would take it.
    call bf_randomize_int(cint_dbl(seed))
  end subroutine rt_randomize_ask

  ! Cuts an INPUT line at its commas (a quoted field may hold commas) and checks the fields.
  logical function fields_fit(line, kinds) result(ok)
    character(*), intent(in) :: line, kinds
    integer :: at, finish_at, i
    real(8) :: x
    character(:), allocatable :: field
    logical :: quoted
    if (allocated(fields)) deallocate(fields)
    if (allocated(field_values)) deallocate(field_values)
    allocate(fields(len(kinds)), field_values(len(kinds)))
    field_values = 0
    field_count = 0
    ok = .false.
    ! The interpreter takes at most 255 characters as an answer.
    if (len(line) > 255) return
    at = 1
    do
      do while (at <= len(line))
        if (line(at:at) /= ' ') exit
        at = at + 1
      end do
      quoted = .false.
      if (at <= len(line)) quoted = line(at:at) == '"'
      if (quoted) then
        finish_at = index(line(at + 1:), '"')
        if (finish_at == 0) then
          field = line(at + 1:)
          at = len(line) + 1
        else
          field = line(at + 1:at + finish_at - 1)
          at = at + finish_at + 1
          do while (at <= len(line))
            if (line(at:at) /= ' ') exit
            at = at + 1
          end do
          if (at <= len(line)) then
            if (line(at:at) /= ',') return
          end if
        end if
      else
        finish_at = index(line(at:), ',')
        if (finish_at == 0) then
          field = trim(line(min(at, len(line) + 1):))
          at = len(line) + 1
        else
          field = trim(line(at:at + finish_at - 2))
          at = at + finish_at - 1
        end if
      end if
      field_count = field_count + 1
      if (field_count > len(kinds)) return
      fields(field_count)%s = field
      if (at > len(line)) exit
      at = at + 1
    end do
    if (field_count /= len(kinds)) return
    do i = 1, len(kinds)
      if (kinds(i:i) /= 's') then
        if (quoted_number(fields(i)%s)) return
        call bf_input_number(fields(i)%s, x, ok)
        if (.not. ok) return
        ! A short number is a single, also for a double variable.
        if (.not. bf_val_is_double(fields(i)%s)) x = real(real(x, 4), 8)
        field_values(i) = x
      end if
    end do
    ok = .true.
  end function fields_fit

  logical function quoted_number(text)
    character(*), intent(in) :: text
    quoted_number = index(text, '"') > 0
  end function quoted_number

  real(8) function rt_field_num(i) result(x)
    integer, intent(in) :: i
    x = field_values(i)
  end function rt_field_num

  function rt_field_str(i) result(s)
    integer, intent(in) :: i
    character(:), allocatable :: s
    s = fields(i)%s
  end function rt_field_str

  ! --- the loop stack and the GOSUB stack
  ! The interpreter keeps the two apart: RETURN leaves the loops opened since its GOSUB, and
  ! a NEXT finds its loop across GOSUBs. A FOR is paired with one NEXT when the program is
  ! read; a NEXT continues only the loop of the FOR it belongs to, ending the loops opened
  ! inside it, and is "NEXT without FOR" when that loop is not open.
  subroutine grow(stack, top)
    integer, allocatable, intent(inout) :: stack(:)
    integer, intent(in) :: top
    integer, allocatable :: grown(:)
    if (top < size(stack)) return
    allocate(grown(2 * size(stack)))
    grown(1:top) = stack(1:top)
    call move_alloc(grown, stack)
  end subroutine grow

  subroutine rt_gosub(return_point)
    integer, intent(in) :: return_point
    call grow(gosub_stack, gosub_top)
    gosub_top = gosub_top + 1
    gosub_stack(gosub_top) = return_point
  end subroutine rt_gosub

  ! Pops the innermost GOSUB; gives its return point.
  integer function rt_return(line) result(return_point)
    integer, intent(in) :: line
    if (gosub_top == 0) then
      call be_raise(e_return_without_gosub, line)
      return_point = 0
      return
    end if
    return_point = gosub_stack(gosub_top)
    gosub_top = gosub_top - 1
  end function rt_return

  subroutine rt_return_to(line)
    integer, intent(in) :: line
    integer :: dropped
    dropped = rt_return(line)
  end subroutine rt_return_to

  integer function rt_on(selector, line)
    integer, intent(in) :: selector, line
    rt_on = selector
    if (selector < 0 .or. selector > 255) then
      call be_raise(e_illegal_function_call, line)
      rt_on = 0
    end if
  end function rt_on

  ! After a step: past the end beyond the limit for a positive step, below it for a negative
  ! one or 0 (so that STEP 0 stops at once when the start lies below the limit).
  logical function past_end(value, limit, step)
    real(8), intent(in) :: value, limit, step
    if (step > 0) then
      past_end = value > limit
    else
      past_end = value < limit
    end if
  end function past_end

  ! FOR number `id`: keeps the bounds; opens the loop unless its start is already past its
  ! end in the step's direction (with STEP 0 it always opens). A loop of this FOR still open
  ! stays where it is on the stack, with new bounds.
  logical function rt_for(id, value, limit, step) result(entered)
    integer, intent(in) :: id
    real(8), intent(in) :: value, limit, step
    for_limit(id) = limit
    for_step_value(id) = step
    entered = (value - limit) * sign(1.0d0, step) <= 0 .or. step == 0
    if (.not. entered .or. loop_depth(id) > 0) return
    call grow(loop_stack, loop_top)
    loop_top = loop_top + 1
    loop_stack(loop_top) = id
  end function rt_for

  ! Where the loop of FOR `id` stands on the stack, 0 when it is not open.
  integer function loop_depth(id) result(at)
    integer, intent(in) :: id
    do at = loop_top, 1, -1
      if (loop_stack(at) == id) return
    end do
    at = 0
  end function loop_depth

  ! The NEXT of FOR `id`: the loops opened inside it end; "NEXT without FOR" when its loop is
  ! not open.
  subroutine rt_next(id, line)
    integer, intent(in) :: id, line
    integer :: at
    at = loop_depth(id)
    if (at == 0) then
      call be_raise(e_next_without_for, line)
      return
    end if
    loop_top = at
  end subroutine rt_next

  ! The depth of the loop stack, and a way back to it: a DO's NEXT ends the loops opened
  ! inside it as the NEXT of a loop on the stack does.
  integer function rt_loop_depth()
    rt_loop_depth = loop_top
  end function rt_loop_depth

  subroutine rt_loop_drop(depth)
    integer, intent(in) :: depth
    loop_top = min(loop_top, depth)
  end subroutine rt_loop_drop

  ! A NEXT that failed (its loop not open) steps nothing and closes nothing: while its error
  ! is pending the step is 0 and the loop does not run again.
  real(8) function rt_for_step(id)
    integer, intent(in) :: id
    rt_for_step = 0
    if (.not. be_pending()) rt_for_step = for_step_value(id)
  end function rt_for_step

  ! After the step: whether the loop runs again; when not, it is closed.
  logical function rt_for_again(id, value) result(again)
    integer, intent(in) :: id
    real(8), intent(in) :: value
    again = .false.
    if (be_pending()) return
    again = .not. past_end(value, for_limit(id), for_step_value(id))
    if (.not. again) loop_top = loop_top - 1
  end function rt_for_again

  ! --- DATA and READ
  subroutine rt_data(item, line)
    character(*), intent(in) :: item
    integer, intent(in) :: line
    type(rt_string_t), allocatable :: grown(:)
    integer, allocatable :: grown_lines(:)
    if (data_count == size(data_items)) then
      allocate(grown(2 * data_count), grown_lines(2 * data_count))
      grown(1:data_count) = data_items(1:data_count)
      grown_lines(1:data_count) = data_lines(1:data_count)
      call move_alloc(grown, data_items)
      call move_alloc(grown_lines, data_lines)
    end if
    data_count = data_count + 1
    data_items(data_count)%s = item
    data_lines(data_count) = line
  end subroutine rt_data

  ! The items of one DATA statement, in order.
  subroutine rt_data_list(line, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12)
    integer, intent(in) :: line
    character(*), intent(in), optional :: d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12
    if (present(d1)) call rt_data(d1, line)
    if (present(d2)) call rt_data(d2, line)
    if (present(d3)) call rt_data(d3, line)
    if (present(d4)) call rt_data(d4, line)
    if (present(d5)) call rt_data(d5, line)
    if (present(d6)) call rt_data(d6, line)
    if (present(d7)) call rt_data(d7, line)
    if (present(d8)) call rt_data(d8, line)
    if (present(d9)) call rt_data(d9, line)
    if (present(d10)) call rt_data(d10, line)
    if (present(d11)) call rt_data(d11, line)
    if (present(d12)) call rt_data(d12, line)
  end subroutine rt_data_list

  subroutine rt_restore(line)
    integer, intent(in) :: line
    data_next = 1
    do while (data_next <= data_count)
      if (data_lines(data_next) >= line) exit
      data_next = data_next + 1
    end do
  end subroutine rt_restore

  ! READ into a numeric variable; a short number is a single, as VAL gives it. An item that is
  ! no number is a Syntax error in the line of its DATA.
  real(8) function rt_read_num(line) result(x)
    integer, intent(in) :: line
    logical :: ok
    x = 0
    if (be_pending()) return
    if (data_next > data_count) then
      call be_raise(e_out_of_data, line)
      return
    end if
    call bf_input_number(data_items(data_next)%s, x, ok)
    if (.not. ok) then
      call be_raise(e_syntax, data_lines(data_next))
      return
    end if
    if (.not. bf_val_is_double(data_items(data_next)%s)) x = real(real(x, 4), 8)
    data_next = data_next + 1
  end function rt_read_num

  ! The text of the item the next READ takes; '' when none is left.
  function rt_data_ahead() result(s)
    character(:), allocatable :: s
    s = ''
    if (data_next <= data_count) s = data_items(data_next)%s
  end function rt_data_ahead

  function rt_read_str(line) result(s)
    integer, intent(in) :: line
    character(:), allocatable :: s
    s = ''
    if (be_pending()) return
    if (data_next > data_count) then
      call be_raise(e_out_of_data, line)
      return
    end if
    s = data_items(data_next)%s
    data_next = data_next + 1
  end function rt_read_str

  ! --- numbers
  integer function ix_int(i, upper, line) result(r)
    integer, intent(in) :: i, upper, line
    r = i
    ! A negative subscript is refused as an argument, before its range is looked at.
    if (i < 0) then
      call be_raise(e_illegal_function_call, line)
      r = option_base
    else if (i < option_base .or. i > upper) then
      call be_raise(e_subscript, line)
      r = option_base
    end if
  end function ix_int

  integer function ix_sng(x, upper, line) result(r)
    real(4), intent(in) :: x
    integer, intent(in) :: upper, line
    r = ix_int(cint_dbl(real(x, 8), line), upper, line)
  end function ix_sng

  integer function ix_dbl(x, upper, line) result(r)
    real(8), intent(in) :: x
    integer, intent(in) :: upper, line
    r = ix_int(cint_dbl(x, line), upper, line)
  end function ix_dbl

  ! CINT: the line, when given, goes into the "Overflow" error beyond -32768..32767.
  integer function cint_int(i, line) result(r)
    integer, intent(in) :: i
    integer, intent(in), optional :: line
    r = i
    if (present(line)) r = i
  end function cint_int

  integer function cint_sng(x, line) result(r)
    real(4), intent(in) :: x
    integer, intent(in), optional :: line
    r = cint_dbl(real(x, 8), line)
  end function cint_sng

  integer function cint_dbl(x, line) result(r)
    real(8), intent(in) :: x
    integer, intent(in), optional :: line
    r = 0
    if (x >= 32767.5d0 .or. x <= -32768.5d0 .or. x /= x) then
      if (present(line)) then
        call be_raise(e_overflow, line)
      else
        call be_raise(e_overflow, 0)
      end if
      return
    end if
    r = bf_cint(x)
  end function cint_dbl

  integer function int_int(i) result(r)
    integer, intent(in) :: i
    r = i
  end function int_int

  real(4) function int_sng(x) result(r)
    real(4), intent(in) :: x
    if (abs(x) >= 8388608.0) then
      r = x
    else
      r = real(floor(real(x, 8)), 4)
    end if
  end function int_sng

  real(8) function int_dbl(x) result(r)
    real(8), intent(in) :: x
    if (abs(x) >= 4503599627370496.0d0) then
      r = x
    else
      r = real(floor(x, 8), 8)
    end if
  end function int_dbl

  integer function fix_int(i) result(r)
    integer, intent(in) :: i
    r = i
  end function fix_int

  real(4) function fix_sng(x) result(r)
    real(4), intent(in) :: x
    r = aint(x)
  end function fix_sng

  real(8) function fix_dbl(x) result(r)
    real(8), intent(in) :: x
    r = aint(x)
  end function fix_dbl

  integer function sgn_int(i) result(r)
    integer, intent(in) :: i
    r = merge(1, merge(-1, 0, i < 0), i > 0)
  end function sgn_int

  integer function sgn_sng(x) result(r)
    real(4), intent(in) :: x
    r = merge(1, merge(-1, 0, x < 0), x > 0)
  end function sgn_sng

  integer function sgn_dbl(x) result(r)
    real(8), intent(in) :: x
    r = merge(1, merge(-1, 0, x < 0), x > 0)
  end function sgn_dbl

  ! Division by zero is said on the screen; the program goes on with the largest value.
  subroutine division_by_zero()
    if (be_trapped(e_division_by_zero, 0)) return
    call warning_line('Division by zero')
  end subroutine division_by_zero

  real(4) function div_sng(a, b) result(r)
    real(4), intent(in) :: a, b
    if (b == 0) then
      call division_by_zero()
      r = sign(largest_single, a)
    else
      r = a / b
    end if
  end function div_sng

  real(8) function div_dbl(a, b) result(r)
    real(8), intent(in) :: a, b
    if (b == 0) then
      call division_by_zero()
      r = sign(largest_double, a)
    else
      r = a / b
    end if
  end function div_dbl

  ! \ and MOD as the interpreter has them: after "Division by zero" the result is the largest
  ! single of the dividend's sign, so the result is a single; -32768 \ -1 overflows.
  real(4) function rt_idiv_sng(a, b, line) result(r)
    integer, intent(in) :: a, b, line
    if (b == 0) then
      call division_by_zero()
      r = merge(-largest_single, largest_single, a < 0)
    else if (a == -32768 .and. b == -1) then
      call be_raise(e_overflow, line)
      r = 0
    else
      r = real(a / b, 4)
    end if
  end function rt_idiv_sng

  real(4) function rt_mod_sng(a, b) result(r)
    integer, intent(in) :: a, b
    if (b == 0) then
      call division_by_zero()
      r = merge(-largest_single, largest_single, a < 0)
    else
      r = real(mod(a, b), 4)
    end if
  end function rt_mod_sng

  integer function rt_idiv(a, b) result(r)
    integer, intent(in) :: a, b
    if (b == 0) then
      call division_by_zero()
      r = merge(-32768, 32767, a < 0)
    else
      r = a / b
    end if
  end function rt_idiv

  integer function rt_mod(a, b) result(r)
    integer, intent(in) :: a, b
    if (b == 0) then
      call division_by_zero()
      r = merge(-32768, 32767, a < 0)
    else
      r = mod(a, b)
    end if
  end function rt_mod

  integer function given_line(line)
    integer, intent(in), optional :: line
    given_line = 0
    if (present(line)) given_line = line
  end function given_line

  real(4) function pow_sng_int(x, n) result(r)
    real(4), intent(in) :: x
    integer, intent(in) :: n
    if (x == 0 .and. n < 0) then
      call division_by_zero()
      r = largest_single
    else
      r = x ** n
      if (abs(r) > huge(r)) r = overflowed_sng(r)
    end if
  end function pow_sng_int

  ! The line, when given, is the one an "Illegal function call" names.
  real(4) function pow_sng(x, y, line) result(r)
    real(4), intent(in) :: x, y
    integer, intent(in), optional :: line
    if (y == aint(y) .and. abs(y) < 32768) then
      r = pow_sng_int(x, int(y))
    else if (x < 0) then
      call be_raise(e_illegal_function_call, given_line(line))
      r = 0
    else if (x == 0 .and. y < 0) then
      call division_by_zero()
      r = largest_single
    else
      r = x ** y
      if (abs(r) > huge(r)) r = overflowed_sng(r)
    end if
  end function pow_sng

  real(8) function pow_dbl_int(x, n) result(r)
    real(8), intent(in) :: x
    integer, intent(in) :: n
    if (x == 0 .and. n < 0) then
      call division_by_zero()
      r = largest_double
    else
      r = x ** n
    end if
  end function pow_dbl_int

  real(8) function pow_dbl(x, y, line) result(r)
    real(8), intent(in) :: x, y
    integer, intent(in), optional :: line
    if (y == aint(y) .and. abs(y) < 32768) then
      r = pow_dbl_int(x, int(y))
    else if (x < 0) then
      call be_raise(e_illegal_function_call, given_line(line))
      r = 0
    else if (x == 0 .and. y < 0) then
      call division_by_zero()
      r = largest_double
    else
      r = x ** y
    end if
  end function pow_dbl

  ! Overflow is said on the screen; the program goes on with the largest value.
  real(4) function overflowed_sng(x) result(r)
    real(4), intent(in) :: x
    call overflow_said()
    r = sign(largest_single, x)
  end function overflowed_sng

  ! Overflow of a single or double is said on the screen; the program goes on.
  subroutine overflow_said()
    if (be_trapped(e_overflow, 0)) return
    call warning_line('Overflow')
  end subroutine overflow_said

  real(4) function rt_sqr(x, line)
    real(4), intent(in) :: x
    integer, intent(in) :: line
    rt_sqr = 0
    if (refused(x < 0, line)) return
    rt_sqr = sqrt(x)
  end function rt_sqr

  ! EXP beyond the range overflows as arithmetic does; being a call, EXP of a constant is
  ! not folded (and refused) by the compiler.
  real(4) function rt_exp(x) result(r)
    real(4), intent(in) :: x
    if (exp(real(x, 8)) >= largest_single) then
      r = overflowed_sng(x)
    else
      r = exp(x)
    end if
  end function rt_exp

  real(4) function rt_log(x, line)
    real(4), intent(in) :: x
    integer, intent(in) :: line
    rt_log = 0
    if (refused(x <= 0, line)) return
    rt_log = log(x)
  end function rt_log

  ! Raises "Illegal function call" when `condition` holds; then the caller gives up.
  logical function refused(condition, line)
    logical, intent(in) :: condition
    integer, intent(in) :: line
    refused = condition
    if (refused) call be_raise(e_illegal_function_call, line)
  end function refused

  ! --- strings
  ! Compares by character codes; a text that is the start of the other is the smaller.
  ! BASIC's = of two numbers, exact: written with < and >, as Fortran's == of reals is what
  ! compilers warn about.
  pure logical function eq_sng(a, b) result(r)
    real(4), intent(in) :: a, b
    r = .not. (a < b .or. a > b)
  end function eq_sng

  pure logical function eq_dbl(a, b) result(r)
    real(8), intent(in) :: a, b
    r = .not. (a < b .or. a > b)
  end function eq_dbl

  integer function rt_scmp(a, b) result(r)
    character(*), intent(in) :: a, b
    integer :: i, ca, cb
    do i = 1, min(len(a), len(b))
      ca = ichar(a(i:i))
      cb = ichar(b(i:i))
      if (ca /= cb) then
        r = merge(-1, 1, ca < cb)
        return
      end if
    end do
    r = merge(-1, merge(1, 0, len(a) > len(b)), len(a) < len(b))
  end function rt_scmp

  integer function rt_asc(s, line)
    character(*), intent(in) :: s
    integer, intent(in) :: line
    rt_asc = 0
    if (refused(len(s) == 0, line)) return
    rt_asc = modulo(ichar(s(1:1)), 256)
  end function rt_asc

  function rt_chr(code, line) result(s)
    integer, intent(in) :: code, line
    character(:), allocatable :: s
    s = ''
    if (refused(code < 0 .or. code > 255, line)) return
    s = char(code)
  end function rt_chr

  function str_int(i) result(s)
    integer, intent(in) :: i
    character(:), allocatable :: s
    s = bf_str_int(i)
  end function str_int

  function str_sng(x) result(s)
    real(4), intent(in) :: x
    character(:), allocatable :: s
    s = bf_str_sng(x)
  end function str_sng

  function str_dbl(x) result(s)
    real(8), intent(in) :: x
    character(:), allocatable :: s
    s = bf_str_dbl(x)
  end function str_dbl

  real(4) function rt_val(s)
    character(*), intent(in) :: s
    rt_val = real(bf_val(s), 4)
  end function rt_val

  ! VAL where a double is wanted: a short number is still a single, rounded as a single is.
  real(8) function rt_val_dbl(s)
    character(*), intent(in) :: s
    rt_val_dbl = bf_val(s)
    if (.not. bf_val_is_double(s)) rt_val_dbl = real(real(rt_val_dbl, 4), 8)
  end function rt_val_dbl

  ! STR$(VAL(s)) and PRINT VAL(s): shown as the single or the double that VAL gives.
  function rt_str_val(s) result(r)
    character(*), intent(in) :: s
    character(:), allocatable :: r
    if (bf_val_is_double(s)) then
      r = bf_str_dbl(bf_val(s))
    else
      r = bf_str_sng(rt_val(s))
    end if
  end function rt_str_val

  subroutine rt_put_val(s)
    character(*), intent(in) :: s
    if (bf_val_is_double(s)) then
      call put_dbl(bf_val(s))
    else
      call put_sng(rt_val(s))
    end if
  end subroutine rt_put_val

  function rt_left(s, n, line) result(r)
    character(*), intent(in) :: s
    integer, intent(in) :: n, line
    character(:), allocatable :: r
    r = ''
    if (refused(n < 0, line)) return
    r = s(1:min(n, len(s)))
  end function rt_left

  function rt_right(s, n, line) result(r)
    character(*), intent(in) :: s
    integer, intent(in) :: n, line
    character(:), allocatable :: r
    r = ''
    if (refused(n < 0, line)) return
    r = s(len(s) - min(n, len(s)) + 1:)
  end function rt_right

  function rt_mid(s, start, line, n) result(r)
    character(*), intent(in) :: s
    integer, intent(in) :: start, line
    integer, intent(in), optional :: n
    character(:), allocatable :: r
    integer :: last
    r = ''
    if (refused(start < 1, line)) return
    last = len(s)
    if (present(n)) then
      if (refused(n < 0, line)) return
      last = min(len(s), start + n - 1)
    end if
    if (start > len(s)) then
      r = ''
    else
      r = s(start:last)
    end if
  end function rt_mid

  integer function rt_instr(s, pattern, start, line) result(r)
    character(*), intent(in) :: s, pattern
    integer, intent(in) :: start, line
    r = 0
    if (refused(start < 1, line)) return
    if (start > len(s)) return
    if (len(pattern) == 0) then
      r = start
      return
    end if
    r = index(s(start:), pattern)
    if (r > 0) r = r + start - 1
  end function rt_instr

  function rt_space(n, line) result(s)
    integer, intent(in) :: n, line
    character(:), allocatable :: s
    s = ''
    if (refused(n < 0 .or. n > 255, line)) return
    s = repeat(' ', n)
  end function rt_space

  function string_code(n, code, line) result(s)
    integer, intent(in) :: n, code, line
    character(:), allocatable :: s
    s = ''
    if (refused(n < 0 .or. n > 255 .or. code < 0 .or. code > 255, line)) return
    s = repeat(char(code), n)
  end function string_code

  function string_text(n, text, line) result(s)
    integer, intent(in) :: n, line
    character(*), intent(in) :: text
    character(:), allocatable :: s
    s = ''
    if (refused(len(text) == 0, line)) return
    s = string_code(n, modulo(ichar(text(1:1)), 256), line)
  end function string_text

  ! A + B of strings: at most 255 characters ("String too long").
  function rt_cat(a, b, line) result(s)
    character(*), intent(in) :: a, b
    integer, intent(in) :: line
    character(:), allocatable :: s
    if (len(a) + len(b) > 255) then
      call be_raise(e_string_too_long, line)
      s = ''
      return
    end if
    s = a // b
  end function rt_cat

  ! FRE: the bytes free in the interpreter's memory, as it gives them for a small program.
  integer function rt_fre()
    rt_fre = 60279
  end function rt_fre

  ! A bound in DIM: a negative one is refused.
  integer function rt_dim(bound, line)
    integer, intent(in) :: bound, line
    rt_dim = bound
    if (refused(bound < 0, line)) rt_dim = 0
  end function rt_dim

  ! MID$(C$, start, n) = C$: the interpreter copies one character at a time from the
  ! string it is changing, so that the characters already replaced are copied again.
  subroutine rt_mid_set_self(target, start, n, line)
    character(:), allocatable, intent(inout) :: target
    integer, intent(in) :: start, n, line
    integer :: count, i
    if (refused(start < 1 .or. start > len(target), line)) return
    count = len(target)
    if (n >= 0) count = min(count, n)
    count = min(count, len(target) - start + 1)
    do i = 0, count - 1
      target(start + i:start + i) = target(1 + i:1 + i)
    end do
  end subroutine rt_mid_set_self

  ! MID$(target, start, n) = value: replaces characters in place; the length stays.
  subroutine rt_mid_set(target, start, n, value, line)
    character(:), allocatable, intent(inout) :: target
    integer, intent(in) :: start, n, line
    character(*), intent(in) :: value
    integer :: count
    if (refused(start < 1 .or. start > len(target), line)) return
    count = len(value)
    if (n >= 0) count = min(count, n)
    count = min(count, len(target) - start + 1)
    if (count > 0) target(start:start + count - 1) = value(1:count)
  end subroutine rt_mid_set

  subroutine swap_int(a, b)
    integer, intent(inout) :: a, b
    integer :: t
    t = a
    a = b
    b = t
  end subroutine swap_int

  subroutine swap_sng(a, b)
    real(4), intent(inout) :: a, b
    real(4) :: t
    t = a
    a = b
    b = t
  end subroutine swap_sng

  subroutine swap_dbl(a, b)
    real(8), intent(inout) :: a, b
    real(8) :: t
    t = a
    a = b
    b = t
  end subroutine swap_dbl

  subroutine swap_str(a, b)
    character(:), allocatable, intent(inout) :: a, b
    character(:), allocatable :: t
    t = a
    a = b
    b = t
  end subroutine swap_str

  ! HEX$ and OCT$ take -32768 to 65535, rounded as CINT rounds.
  function rt_hex(x, line) result(s)
    real(8), intent(in) :: x
    integer, intent(in) :: line
    character(:), allocatable :: s
    s = bf_hex(unsigned_word(x, line))
  end function rt_hex

  function rt_oct(x, line) result(s)
    real(8), intent(in) :: x
    integer, intent(in) :: line
    character(:), allocatable :: s
    s = bf_oct(unsigned_word(x, line))
  end function rt_oct

  integer function unsigned_word(x, line) result(r)
    real(8), intent(in) :: x
    integer, intent(in) :: line
    r = 0
    if (x >= 65535.5d0 .or. x <= -32768.5d0 .or. x /= x) then
      call be_raise(e_overflow, line)
      return
    end if
    r = bf_cint(x)
    if (r > 32767) r = r - 65536
  end function unsigned_word

  ! --- the screen's modes and graphics
  subroutine rt_screen(mode, line)
    integer, intent(in) :: mode, line
    ! The modes of the interpreter's colour adapter.
    if (refused(all(mode /= [0, 1, 2, 7, 8, 9]), line)) return
    screen_mode = mode
    ! The graphics modes have their own width, which the text screen then keeps.
    if (mode == 1 .or. mode == 7) screen_width = 40
    if (mode == 2 .or. mode == 8 .or. mode == 9) screen_width = 80
  end subroutine rt_screen

  ! An argument of LOCATE, SOUND, KEY, POKE, OUT or PALETTE: nothing is done with it, but one
  ! out of its range (`high` 0: the screen's width) is refused as the interpreter refuses it.
  subroutine rt_device_arg(value, low, high, line)
    integer, intent(in) :: value, low, high, line
    if (refused(value < low .or. value > merge(screen_width, high, high == 0), line)) return
  end subroutine rt_device_arg

  ! The same for COLOR, whose ranges are those of the text screen; in a graphics mode it is
  ! not checked.
  subroutine rt_text_arg(value, low, high, line)
    integer, intent(in) :: value, low, high, line
    if (screen_mode == 0) call rt_device_arg(value, low, high, line)
  end subroutine rt_text_arg

  ! WIDTH n: the text screen has 40 or 80 columns.
  subroutine rt_width(columns, line)
    integer, intent(in) :: columns, line
    if (screen_mode /= 0) return
    if (refused(columns /= 40 .and. columns /= 80, line)) return
    screen_width = columns
  end subroutine rt_width

  ! PSET, LINE, CIRCLE, PAINT, DRAW, VIEW, WINDOW, GET and PUT of graphics: nothing shows in
  ! a graphics mode; on the text screen they are refused, as in the interpreter.
  subroutine rt_graphics(line)
    integer, intent(in) :: line
    if (refused(screen_mode == 0, line)) return
  end subroutine rt_graphics

  ! POINT: no point is ever drawn.
  integer function rt_point(line)
    integer, intent(in) :: line
    rt_point = 0
    call rt_graphics(line)
  end function rt_point

  ! --- RUN and CLEAR: the run-time's side (the program clears its variables itself)
  ! CLEAR: the open FOR loops, DATA, RND and the trap start again; the GOSUBs and the files
  ! stay.
  subroutine rt_clear()
    loop_top = 0
    call restart()
  end subroutine rt_clear

  ! RUN: everything starts again, the files are closed.
  subroutine rt_run(line)
    integer, intent(in) :: line
    loop_top = 0
    gosub_top = 0
    call rt_close_all(line)
    call restart()
  end subroutine rt_run

  subroutine restart()
    call fl_forget_fields()
    data_next = 1
    call bf_rnd_restart()
    call be_trap_off()
    screen_mode = 0
  end subroutine restart

  ! INPUT$(n) from the keyboard: the next n characters typed, a line end being a CR.
  function rt_input_chars(count, line) result(text)
    integer, intent(in) :: count, line
    character(:), allocatable :: text
    text = ''
    if (be_pending()) return
    if (refused(count < 1 .or. count > 255, line)) return
    if (.not. allocated(keys)) keys = ''
    do while (len(keys) < count)
      keys = keys // read_line(.true.) // achar(13)
    end do
    text = keys(1:count)
    keys = keys(count + 1:)
  end function rt_input_chars

  ! --- clock and keyboard
  real(4) function rt_timer()
    integer :: values(8)
    call date_and_time(values=values)
    rt_timer = real(values(5) * 3600 + values(6) * 60 + values(7), 4) + real(values(8), 4) / 1000
  end function rt_timer

  function rt_time() result(s)
    character(:), allocatable :: s
    character(len=10) :: clock
    call date_and_time(time=clock)
    s = clock(1:2) // ':' // clock(3:4) // ':' // clock(5:6)
  end function rt_time

  function rt_date() result(s)
    character(:), allocatable :: s
    character(len=8) :: day
    call date_and_time(date=day)
    s = day(5:6) // '-' // day(7:8) // '-' // day(1:4)
  end function rt_date

  ! No key is ever waiting: the program reads its input by lines.
  function rt_inkey() result(s)
    character(:), allocatable :: s
    s = ''
  end function rt_inkey

end module basic_runtime
