! The tables recorded from the interpreter (exact/*.tab, made by exact/record.py) checked row
! by row against module basic_exact: every result to the last bit, with the messages the
! interpreter gave. Usage: basic_exact_test [--known FILE] TABLE...
! FILE names the rows known to differ, each under a comment that says why; such a row is
! counted apart, and one that no longer differs is a miss too (the list must be mended).
! Ends with status 1 on any miss, after a count of rows and misses for each operation; each
! miss is shown as the line that would name it in FILE.
! The messages heard during one operation, joined by "|"; an error is "error:" and its text.
module heard_messages
  implicit none
  private
  public :: heard, hear_warning, hear_error
  character(:), allocatable :: heard

contains

  ! After an error nothing more is heard: the interpreter would have stopped.
  subroutine hear_warning(text)
    character(*), intent(in) :: text
    if (index(heard, 'error:') > 0) return
    if (len(heard) > 0) heard = heard//'|'
    heard = heard//text
  end subroutine hear_warning

  subroutine hear_error(text)
    character(*), intent(in) :: text
    call hear_warning('error:'//text)
  end subroutine hear_error
end module heard_messages

program basic_exact_test
  use basic_exact
  use basic_format, only: bf_rnd, bf_using, bf_using_start, bf_using_end
  use heard_messages
  implicit none
  integer, parameter :: i4 = selected_int_kind(9), i8 = selected_int_kind(18)
  integer, parameter :: max_names = 200, shown_per_name = 100000

  character(32) :: names(max_names)
  integer :: rows(max_names) = 0, misses(max_names) = 0, name_count = 0
  integer :: argument, total_misses, known_count = 0, known_seen = 0
  character(512) :: path
  character(256), allocatable :: known(:)
  logical, allocatable :: known_hit(:)
  ! The PRINT USING formats of the printing table's columns (after "#formats").
  character(256) :: formats(16)
  integer :: format_count = 0

  bx_warning => hear_warning
  bx_error => hear_error
  allocate (known(0), known_hit(0))
  argument = 1
  do while (argument <= command_argument_count())
    call get_command_argument(argument, path)
    if (trim(path) == '--known') then
      call get_command_argument(argument + 1, path)
      call read_known(trim(path))
      argument = argument + 2
      cycle
    end if
    call check_file(trim(path))
    argument = argument + 1
  end do
  call report()

contains

  ! The keys (name, tab, operands) of the rows known to differ.
  subroutine read_known(file)
    character(*), intent(in) :: file
    integer :: unit, status
    character(1024) :: line
    character(256), allocatable :: grown(:)
    open (newunit=unit, file=file, status='old', action='read', iostat=status)
    if (status /= 0) then
      print '(2A)', 'cannot read ', file
      error stop 2
    end if
    do
      read (unit, '(A)', iostat=status) line
      if (status /= 0) exit
      if (len_trim(line) == 0 .or. line(1:1) == '#') cycle
      if (known_count == size(known)) then
        allocate (grown(max(16, 2*known_count)))
        grown(1:known_count) = known(1:known_count)
        call move_alloc(grown, known)
      end if
      known_count = known_count + 1
      known(known_count) = trim(line)
    end do
    close (unit)
    deallocate (known_hit)
    allocate (known_hit(known_count))
    known_hit = .false.
  end subroutine read_known

  ! Whether the row of this key is known to differ (and marks it seen).
  logical function is_known(key)
    character(*), intent(in) :: key
    integer :: i
    is_known = .false.
    do i = 1, known_count
      if (known(i) == key) then
        is_known = .true.
        known_hit(i) = .true.
        return
      end if
    end do
  end function is_known

  subroutine check_file(file)
    character(*), intent(in) :: file
    integer :: unit, status
    character(1024) :: line
    open (newunit=unit, file=file, status='old', action='read', iostat=status)
    if (status /= 0) then
      print '(3A)', 'cannot read ', file, ''
      error stop 2
    end if
    do
      read (unit, '(A)', iostat=status) line
      if (status /= 0) exit
      if (line(1:9) == '#formats'//achar(9)) then
        call split(trim(line), formats, format_count)
        cycle
      end if
      if (len_trim(line) == 0 .or. line(1:1) == '#') cycle
      call check_row(trim(line))
    end do
    close (unit)
  end subroutine check_file

  ! The tab-separated fields of a row.
  subroutine split(line, fields, count)
    character(*), intent(in) :: line
    character(256), intent(out) :: fields(16)
    integer, intent(out) :: count
    integer :: start, tab
    count = 0
    start = 1
    do
      tab = index(line(start:), achar(9))
      count = count + 1
      if (tab == 0) then
        fields(count) = line(start:)
        return
      end if
      fields(count) = line(start:start + tab - 2)
      start = start + tab
    end do
  end subroutine split

  integer(i8) function bytes_of(hex) result(bits)
    character(*), intent(in) :: hex
    integer :: i, byte
    bits = 0
    do i = len(hex)/2, 1, -1
      read (hex(2*i - 1:2*i), '(Z2)') byte
      bits = ior(ishft(bits, 8), int(byte, i8))
    end do
  end function bytes_of

  function hex_of(bits, bytes) result(hex)
    integer(i8), intent(in) :: bits
    integer, intent(in) :: bytes
    character(:), allocatable :: hex
    character(2) :: pair
    integer :: i
    hex = ''
    do i = 0, bytes - 1
      write (pair, '(Z2.2)') iand(ishft(bits, -8*i), 255_i8)
      hex = hex//pair
    end do
  end function hex_of

  type(basic_single) function sng(hex)
    character(*), intent(in) :: hex
    sng = bx_single_of_bits(int(bytes_of(hex), i4))
  end function sng

  type(basic_double) function dbl(hex)
    character(*), intent(in) :: hex
    dbl = bx_double_of_bits(bytes_of(hex))
  end function dbl

  integer function int16(hex)
    character(*), intent(in) :: hex
    int16 = int(bytes_of(hex))
    if (int16 >= 32768) int16 = int16 - 65536
  end function int16

  function hex_s(x) result(hex)
    type(basic_single), intent(in) :: x
    character(:), allocatable :: hex
    hex = hex_of(int(x%bits, i8), 4)
  end function hex_s

  function hex_d(x) result(hex)
    type(basic_double), intent(in) :: x
    character(:), allocatable :: hex
    hex = hex_of(x%bits, 8)
  end function hex_d

  function hex_i(i) result(hex)
    integer, intent(in) :: i
    character(:), allocatable :: hex
    hex = hex_of(int(modulo(i, 65536), i8), 2)
  end function hex_i

  subroutine check_row(line)
    character(*), intent(in) :: line
    character(256) :: f(16)
    character(:), allocatable :: got, a, b
    integer :: count, n
    type(basic_single) :: s
    type(basic_double) :: x
    logical :: double
    call split(line, f, count)
    a = trim(f(2))
    b = trim(f(3))
    heard = ''
    select case (trim(f(1)))
    case ('add_s')
      got = hex_s(sng(a) + sng(b))
    case ('sub_s')
      got = hex_s(sng(a) - sng(b))
    case ('mul_s')
      got = hex_s(sng(a)*sng(b))
    case ('div_s')
      got = hex_s(sng(a)/sng(b))
    case ('pow_s')
      got = hex_s(sng(a)**sng(b))
    case ('powi_s')
      got = hex_s(sng(a)**int16(b))
    case ('idiv_s')
      got = hex_i(bx_idiv(sng(a), sng(b)))
    case ('mod_s')
      got = hex_i(bx_mod(sng(a), sng(b)))
    case ('cmp_s')
      got = hex_i(comparison(sng(a) < sng(b), sng(a) == sng(b)))
    case ('add_d')
      got = hex_d(dbl(a) + dbl(b))
    case ('sub_d')
      got = hex_d(dbl(a) - dbl(b))
    case ('mul_d')
      got = hex_d(dbl(a)*dbl(b))
    case ('div_d')
      got = hex_d(dbl(a)/dbl(b))
    case ('pow_d')
      got = hex_s(dbl(a)**dbl(b))
    case ('powi_d')
      got = hex_s(dbl(a)**int16(b))
    case ('idiv_d')
      got = hex_i(bx_idiv(dbl(a), dbl(b)))
    case ('mod_d')
      got = hex_i(bx_mod(dbl(a), dbl(b)))
    case ('cmp_d')
      got = hex_i(comparison(dbl(a) < dbl(b), dbl(a) == dbl(b)))
    case ('add_sd')
      got = hex_d(sng(a) + dbl(b))
    case ('sub_ds')
      got = hex_d(dbl(a) - sng(b))
    case ('mul_sd')
      got = hex_d(sng(a)*dbl(b))
    case ('div_ds')
      got = hex_d(dbl(a)/sng(b))
    case ('add_is')
      got = hex_s(int16(a) + sng(b))
    case ('mul_si')
      got = hex_s(sng(a)*int16(b))
    case ('div_ii')
      s = int16(a)
      got = hex_s(s/int16(b))
    case ('add_id')
      got = hex_d(int16(a) + dbl(b))
    case ('pow_ii')
      s = int16(a)
      got = hex_s(s**int16(b))
    case ('csng_i')
      got = hex_s(bx_csng(int16(a)))
    case ('neg_s')
      got = hex_s(-sng(a))
    case ('abs_s')
      got = hex_s(abs(sng(a)))
    case ('sgn_s')
      got = hex_i(bx_sgn(sng(a)))
    case ('int_s')
      got = hex_s(bx_int(sng(a)))
    case ('fix_s')
      got = hex_s(bx_fix(sng(a)))
    case ('cint_s')
      got = hex_i(bx_cint(sng(a)))
    case ('sqr_s')
      got = hex_s(bx_sqr(sng(a)))
    case ('sin_s')
      got = hex_s(sin(sng(a)))
    case ('cos_s')
      got = hex_s(cos(sng(a)))
    case ('tan_s')
      got = hex_s(tan(sng(a)))
    case ('atn_s')
      got = hex_s(atan(sng(a)))
    case ('log_s')
      got = hex_s(bx_log(sng(a)))
    case ('exp_s')
      got = hex_s(bx_exp(sng(a)))
    case ('cdbl_s')
      got = hex_d(bx_cdbl(sng(a)))
    case ('neg_d')
      got = hex_d(-dbl(a))
    case ('abs_d')
      got = hex_d(abs(dbl(a)))
    case ('sgn_d')
      got = hex_i(bx_sgn(dbl(a)))
    case ('int_d')
      got = hex_d(bx_int(dbl(a)))
    case ('fix_d')
      got = hex_d(bx_fix(dbl(a)))
    case ('cint_d')
      got = hex_i(bx_cint(dbl(a)))
    case ('csng_d')
      got = hex_s(bx_csng(dbl(a)))
    case ('sqr_d')
      got = hex_s(bx_sqr(dbl(a)))
    case ('sin_d')
      got = hex_s(sin(dbl(a)))
    case ('cos_d')
      got = hex_s(cos(dbl(a)))
    case ('tan_d')
      got = hex_s(tan(dbl(a)))
    case ('atn_d')
      got = hex_s(atan(dbl(a)))
    case ('log_d')
      got = hex_s(bx_log(dbl(a)))
    case ('exp_d')
      got = hex_s(bx_exp(dbl(a)))
    case ('rnd')
      got = hex_s(bx_rnd(bf_rnd(real(bx_to_real(sng(a))))))
    case ('val', 'input_d')
      ! An INPUT answer is read as VAL reads it, typed by its digits.
      call bx_read(a(2:len(a) - 1), x, double)
      got = hex_d(x)
    case ('literal')
      ! A literal too; its sign is a negation, and the interpreter says Overflow for it
      ! when the program starts, not where it stands.
      if (a(2:2) == '-') then
        call bx_read(a(3:len(a) - 1), x, double)
        x = -x
      else
        call bx_read(a(2:len(a) - 1), x, double)
      end if
      got = hex_d(x)
      heard = ''
    case ('input_s')
      call bx_read(a(2:len(a) - 1), x, double)
      s = x
      got = hex_s(s)
    case ('sng', 'dbl')
      call check_shown(f, count)
      return
    case default
      got = '?'
    end select
    n = name_index(trim(f(1)))
    rows(n) = rows(n) + 1
    if (index(heard, 'error:') > 0) got = '-'
    if (len(heard) == 0) heard = '-'
    ! A reading row has one operand, the text.
    if (a(1:1) == '[') then
      f(4:5) = f(3:4)
      b = '-'
    end if
    if (got == trim(f(4)) .and. heard == trim(f(5))) then
      if (.not. is_known(key_of(trim(f(1)), a, b))) return
      misses(n) = misses(n) + 1
      print '(*(A))', key_of(trim(f(1)), a, b), '    (known to differ, but it does not)'
      return
    end if
    if (is_known(key_of(trim(f(1)), a, b))) then
      known_seen = known_seen + 1
      return
    end if
    misses(n) = misses(n) + 1
    if (misses(n) <= shown_per_name) print '(*(A))', key_of(trim(f(1)), a, b), '    got ', got, &
      ' [', heard, '] want ', trim(f(4)), ' [', trim(f(5)), ']'
  end subroutine check_row

  ! A row of the printing table: the operand, then its STR$, its WRITE and its PRINT USING
  ! with each format of the table's #formats line.
  subroutine check_shown(f, count)
    character(256), intent(in) :: f(:)
    integer, intent(in) :: count
    character(:), allocatable :: str
    integer :: n
    if (trim(f(1)) == 'sng') then
      str = bx_str(sng(trim(f(2))))
    else
      str = bx_str(dbl(trim(f(2))))
    end if
    call count_row(trim(f(1))//'_str', trim(f(2)), '['//str//']', trim(f(3)))
    if (str(1:1) == ' ') str = str(2:)
    call count_row(trim(f(1))//'_write', trim(f(2)), '['//str//']', trim(f(4)))
    do n = 2, min(format_count, count - 3)
      call count_row(trim(f(1))//'_using '//trim(formats(n)), trim(f(2)), &
                     '['//using(trim(f(1)), trim(f(2)), trim(formats(n)))//']', trim(f(n + 3)))
    end do
  end subroutine check_shown

  ! PRINT USING format; x, for the operand of a printing row.
  function using(kind, operand, format) result(text)
    character(*), intent(in) :: kind, operand, format
    character(:), allocatable :: text
    type(bf_using) :: u
    call bf_using_start(u, format)
    text = ''
    if (kind == 'sng') then
      call bx_using(u, sng(operand), text)
    else
      call bx_using(u, dbl(operand), text)
    end if
    call bf_using_end(u, text)
  end function using

  subroutine count_row(name, operand, got, want)
    character(*), intent(in) :: name, operand, got, want
    integer :: n
    logical :: listed
    n = name_index(name)
    rows(n) = rows(n) + 1
    listed = is_known(key_of(name, operand, '-'))
    if (got == want .neqv. listed) then
      if (listed) known_seen = known_seen + 1
      return
    end if
    misses(n) = misses(n) + 1
    if (listed) then
      print '(*(A))', key_of(name, operand, '-'), '    (known to differ, but it does not)'
    else if (misses(n) <= shown_per_name) then
      print '(*(A))', key_of(name, operand, '-'), '    got ', got, ' want ', want
    end if
  end subroutine count_row

  function key_of(name, a, b) result(key)
    character(*), intent(in) :: name, a, b
    character(:), allocatable :: key
    key = name//achar(9)//a//achar(9)//b
  end function key_of

  ! The interpreter's (A<B)+2*(A=B): -1 below, -2 equal, 0 above.
  integer function comparison(below, equal)
    logical, intent(in) :: below, equal
    comparison = merge(-1, 0, below) + 2*merge(-1, 0, equal)
  end function comparison

  integer function name_index(name) result(n)
    character(*), intent(in) :: name
    do n = 1, name_count
      if (names(n) == name) return
    end do
    name_count = name_count + 1
    n = name_count
    names(n) = name
  end function name_index

  subroutine report()
    integer :: n
    total_misses = 0
    do n = 1, known_count
      if (known_hit(n)) cycle
      print '(*(A))', trim(known(n)), '    (known to differ, but there is no such row)'
      total_misses = total_misses + 1
    end do
    do n = 1, name_count
      print '(A,": ",I0," rows, ",I0," misses")', trim(names(n)), rows(n), misses(n)
      total_misses = total_misses + misses(n)
    end do
    print '(I0,A)', known_seen, ' rows known to differ'
    if (total_misses > 0) then
      print '(I0,A)', total_misses, ' misses'
      error stop 1
    end if
    print '(A)', 'all other rows pass'
  end subroutine report

end program basic_exact_test
