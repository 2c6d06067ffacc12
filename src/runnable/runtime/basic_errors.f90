! basic_errors: the interpreter's run-time errors by number, with their texts, and the error
! trap of ON ERROR GOTO. An error either goes to the program's trap (when one is armed and no
! error is being handled) or ends the program with its report ("Out of DATA in 120"). A trapped
! error is pending until the program reaches its handler: while it is, the run-time does
! nothing that shows (no output, no input, no file changes), so that the rest of the statement
! that failed leaves no trace before the handler runs, as in the interpreter.
!
! How a translated program uses the trap (the calls are made public by basic_runtime):
!   ON ERROR GOTO n    call rt_on_error(n)             (0 disarms; inside a handler it reports
!                                                       the error being handled and ends)
!   after a statement  if (rt_trap_taken(id, line)) goto <the handler, rt_handler()>
!   RESUME [0]         the statement rt_resume(line) gives again
!   RESUME NEXT        the statement after the one rt_resume(line) gives
!   RESUME n           call rt_resume_to(line), then goto n
! or, where the handler is a subroutine of its own (its RESUME the return):
!   after a statement  if (rt_trap_taken(id, line)) call on_error_n()
!   RESUME NEXT        call rt_resume_next(line), then return
!   RESUME [0]         call rt_resume_again(line), then return; the statement, in a loop,
!                      runs again while rt_resumed_again()
!   a choice           select case (rt_trap_branch(condition, id, line)): case (0) the
!                      handler, then on after the statement
!   ERR, ERL           rt_err(), rt_erl()
!   ERROR n            call rt_error_code(n, line)
!   the end of the text  call rt_end_of_text(line)  ("No RESUME" inside a handler)
module basic_errors
  use, intrinsic :: iso_fortran_env, only: error_unit
  use, intrinsic :: iso_c_binding, only: c_int
  implicit none
  private

  public :: be_message, be_text, be_raise, be_trapped, be_pending
  public :: be_report_with, be_fatal, be_int_text
  public :: rt_on_error, rt_trap_taken, rt_handler, rt_resume, rt_resume_to, rt_resume_next
  public :: rt_resume_again, rt_resumed_again, rt_trap_branch
  public :: rt_err, rt_erl, rt_error_code, rt_in_handler, be_trap_off

  integer, parameter, public :: e_next_without_for = 1, e_syntax = 2, &
    e_return_without_gosub = 3, e_out_of_data = 4, e_illegal_function_call = 5, &
    e_overflow = 6, e_out_of_memory = 7, e_undefined_line = 8, e_subscript = 9, &
    e_duplicate_definition = 10, e_division_by_zero = 11, e_type_mismatch = 13, &
    e_string_too_long = 15, e_undefined_function = 18, e_no_resume = 19, &
    e_resume_without_error = 20, e_missing_operand = 22, e_for_without_next = 26, &
    e_while_without_wend = 29, e_wend_without_while = 30, e_field_overflow = 50, &
    e_bad_file_number = 52, e_file_not_found = 53, e_bad_file_mode = 54, &
    e_file_already_open = 55, e_device_io = 57, e_file_already_exists = 58, &
    e_disk_full = 61, e_input_past_end = 62, e_bad_record_number = 63, &
    e_bad_file_name = 64, e_too_many_files = 67, e_path_file_access = 75, e_path_not_found = 76

  ! The texts of the errors 1 to 76; a number without a text of its own is "Unprintable error".
  character(len=*), parameter :: unprintable = 'Unprintable error', u = unprintable
  character(len=30), parameter :: texts(76) = [character(len=30) :: &
    'NEXT without FOR', 'Syntax error', 'RETURN without GOSUB', 'Out of DATA', &
    'Illegal function call', 'Overflow', 'Out of memory', 'Undefined line number', &
    'Subscript out of range', 'Duplicate Definition', 'Division by zero', 'Illegal direct', &
    'Type mismatch', 'Out of string space', 'String too long', 'String formula too complex', &
    'Can''t continue', 'Undefined user function', 'No RESUME', 'RESUME without error', &
    unprintable, 'Missing operand', 'Line buffer overflow', 'Device Timeout', 'Device Fault', &
    'FOR without NEXT', 'Out of paper', unprintable, 'WHILE without WEND', &
    'WEND without WHILE', &
    u, u, u, u, u, u, u, u, u, u, &
    u, u, u, u, u, u, u, u, u, 'FIELD overflow', &
    'Internal error', 'Bad file number', 'File not found', 'Bad file mode', &
    'File already open', unprintable, 'Device I/O error', 'File already exists', unprintable, &
    unprintable, 'Disk full', 'Input past end', 'Bad record number', 'Bad file name', &
    unprintable, 'Direct statement in file', 'Too many files', 'Device Unavailable', &
    'Communication buffer overflow', 'Permission Denied', 'Disk not Ready', &
    'Disk media error', 'Advanced Feature', 'Rename across disks', 'Path/File access error', &
    'Path not found']
  ! 77 has a text too, past the table's end.
  character(len=*), parameter :: text_77 = 'Deadlock'

  ! Shows the report of an error that ends the program, and ends it; the module that owns the
  ! screen sets it.
  abstract interface
    subroutine report_sink(text)
      character(*), intent(in) :: text
    end subroutine report_sink
  end interface
  procedure(report_sink), pointer :: report => null()

  interface
    subroutine c_exit(status) bind(c, name='exit')
      import :: c_int
      integer(c_int), value :: status
    end subroutine c_exit
  end interface

  integer :: handler_line = 0       ! the line of ON ERROR GOTO, 0 when no trap is armed
  logical :: again = .false.        ! the handler left by RESUME [0]
  logical :: handling = .false.     ! an error was taken and no RESUME has come yet
  logical :: pending = .false.      ! taken, and the program has not reached its handler
  ! An error inside the handler ends the program; one raised without its line ends it at the
  ! check after its statement.
  logical :: fatal_pending = .false.
  integer :: err_code = 0, err_line = 0
  integer :: failed_statement = 0   ! the statement that failed, for RESUME

contains

  ! The error's text as the interpreter shows it.
  function be_message(code) result(text)
    integer, intent(in) :: code
    character(:), allocatable :: text
    if (code >= 1 .and. code <= size(texts)) then
      text = trim(texts(code))
    else if (code == 77) then
      text = text_77
    else
      text = unprintable
    end if
  end function be_message

  ! The number of an error given by its text; Unprintable error (21) for an unknown one.
  integer function be_text(text) result(code)
    character(*), intent(in) :: text
    do code = 1, size(texts)
      if (trim(texts(code)) == text .and. text /= unprintable) return
    end do
    code = 21
  end function be_text

  subroutine be_report_with(sink)
    procedure(report_sink) :: sink
    report => sink
  end subroutine be_report_with

  ! Whether the error goes to the program's trap, which then takes it. `line` 0 leaves the
  ! line to the check after the statement.
  logical function be_trapped(code, line) result(trapped)
    integer, intent(in) :: code, line
    ! The rest of a statement that has failed into the trap raises nothing more.
    trapped = pending
    if (trapped) return
    trapped = handler_line > 0
    if (.not. trapped) return
    if (handling) then
      if (line > 0) call be_fatal(code, line)
      fatal_pending = .true.
    end if
    handling = .true.
    pending = .true.
    err_code = code
    err_line = line
  end function be_trapped

  ! An error: taken by the trap, or reported, and the program ends.
  subroutine be_raise(code, line)
    integer, intent(in) :: code, line
    if (be_trapped(code, line)) return
    call be_fatal(code, line)
  end subroutine be_raise

  subroutine be_fatal(code, line)
    integer, intent(in) :: code, line
    character(:), allocatable :: text
    ! The report shows, whatever was pending.
    pending = .false.
    text = be_message(code)
    if (line > 0) text = text // ' in ' // be_int_text(line)
    if (associated(report)) call report(text)
    write(error_unit, '(a)') text
    call c_exit(1_c_int)
  end subroutine be_fatal

  ! True while a trapped error waits for the program to reach its handler.
  logical function be_pending()
    be_pending = pending
  end function be_pending

  ! An integer as text, without blanks.
  function be_int_text(i) result(s)
    integer, intent(in) :: i
    character(:), allocatable :: s
    character(len=12) :: buffer
    write(buffer, '(i0)') i
    s = trim(buffer)
  end function be_int_text

  ! RUN and CLEAR: no trap, no error being handled.
  subroutine be_trap_off()
    handler_line = 0
    handling = .false.
    pending = .false.
  end subroutine be_trap_off

  ! --- the trap as the program sees it
  subroutine rt_on_error(line)
    integer, intent(in) :: line
    ! ON ERROR GOTO 0 in a handler: the error being handled ends the program.
    if (line == 0 .and. handling) call be_fatal(err_code, err_line)
    handler_line = line
  end subroutine rt_on_error

  ! After statement `statement` of `line`: whether it failed into the trap; the program then
  ! goes to its handler.
  logical function rt_trap_taken(statement, line) result(taken)
    integer, intent(in) :: statement, line
    taken = pending
    if (.not. taken) return
    if (fatal_pending) call be_fatal(err_code, line)
    pending = .false.
    failed_statement = statement
    if (err_line == 0) err_line = line
  end function rt_trap_taken

  integer function rt_handler()
    rt_handler = handler_line
  end function rt_handler

  logical function rt_in_handler()
    rt_in_handler = handling
  end function rt_in_handler

  ! RESUME and RESUME NEXT: the statement that failed; the error is then over.
  integer function rt_resume(line) result(statement)
    integer, intent(in) :: line
    ! RESUME outside a handler ends the program, trap or no trap.
    if (.not. handling) call be_fatal(e_resume_without_error, line)
    handling = .false.
    err_code = 0
    statement = failed_statement
  end function rt_resume

  subroutine rt_resume_to(line)
    integer, intent(in) :: line
    integer :: statement
    statement = rt_resume(line)
  end subroutine rt_resume_to

  ! RESUME NEXT and RESUME [0] in a handler that returns to the statement that failed.
  subroutine rt_resume_next(line)
    integer, intent(in) :: line
    call rt_resume_to(line)
    again = .false.
  end subroutine rt_resume_next

  subroutine rt_resume_again(line)
    integer, intent(in) :: line
    call rt_resume_to(line)
    again = .true.
  end subroutine rt_resume_again

  ! The way of a statement that chooses one (IF, WHILE, FOR, NEXT) in a program whose handler
  ! is a subroutine: 0 when the trap took its error, else 1 when the condition holds, 2 when
  ! it does not.
  integer function rt_trap_branch(holds, statement, line) result(way)
    logical, intent(in) :: holds
    integer, intent(in) :: statement, line
    way = merge(1, 2, holds)
    if (rt_trap_taken(statement, line)) way = 0
  end function rt_trap_branch

  ! Whether the handler just left asked for its statement again.
  logical function rt_resumed_again()
    rt_resumed_again = again
    again = .false.
  end function rt_resumed_again

  integer function rt_err()
    rt_err = err_code
  end function rt_err

  integer function rt_erl()
    rt_erl = err_line
  end function rt_erl

  ! ERROR n: the error n as if the support had raised it; n must be 1 to 255.
  subroutine rt_error_code(code, line)
    integer, intent(in) :: code, line
    if (code < 1 .or. code > 255) then
      call be_raise(e_illegal_function_call, line)
    else
      call be_raise(code, line)
    end if
  end subroutine rt_error_code

end module basic_errors
